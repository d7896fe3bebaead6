// The progress window `op2`: a small modeless window with one or two lines of text: the running
// job's progress and results, and short reports after a job. It stays on the screen after the job
// until the user presses OK (or any key on it), moves the mouse over it twice within a second, or
// the next job starts.
#pragma once

#include "platform/single.h"

#include <QWidget>
#include <string>

class QLabel;
class QPushButton;

namespace app {

class Op2 : public QWidget, public platform::SingleInstance<Op2> {
    Q_OBJECT
    friend class platform::SingleInstance<Op2>;
public:
    QLabel* anz = nullptr;    // first line
    QLabel* anz2 = nullptr;   // second line (shown when the window is made 1.7 times as high)
    QPushButton* OK = nullptr;

    std::string anz_text() const;
    // The first line is shown whole: a text wider than the line wraps (a long path between its
    // folders), and the window grows by the lines it takes.
    void set_anz(const std::string& s);
    std::string anz2_text() const;
    // The second line wraps as the first does; a two-line window grows by the lines it takes.
    void set_anz2(const std::string& s);
    // Height for one line (op2_height) or two lines (1.7 * op2_height).
    void set_lines(int lines);

    void OK_Click();
    void Form_MouseMove();
    void anz_MouseMove();

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Op2();
    void double_move(double& last);
    std::string anz_text_;   // the first line's text as set (the label shows it with break points)
    int lines_ = 1;          // the height set by set_lines
    int anz_extra_ = 0;      // what a wrapped first line adds to the height
    int anz2_extra_ = 0;     // ... a wrapped second line
    void fit();
    double form_move_ = 0;   // time of the last recorded movement over the window
    double anz_move_ = 0;    // ... over the first line
};

}   // namespace app
