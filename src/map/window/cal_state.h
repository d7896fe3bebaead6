// Calibration of a scanned map from two reference points on the map panel's calibration frame:
// the frame's controls, the state the calibration steps share (change marker, working positions,
// the offset kept by "fixed to point 1"), the steps themselves (change marker, preview), the
// coordinate entry, the opening of the frame and of a map picture, and OK / preview / cancel.
//
// The frame lives inside the panel `zeich_st` (its group box `zeich_cal`); every handler does
// nothing when the panel is not loaded.
#pragma once

#include "core/pos.h"

#include <QLineEdit>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace map {

class zeich_st;

// ---- shared calibration state ---------------------------------------------------------------
// -1 the frame is being filled (changes are not counted), 0 unchanged since it opened,
// 1 changed since the last preview, 2 previewed after a change.
inline int16_t cal_changed = 0;
inline std::array<core::pos_rec, 2> cal_pos_work;   // the two positions as entered
inline std::string cal_file_last;                   // calibration file of the last button press
inline float fest_d1 = 0, fest_d2 = 0;              // point 2's offset from point 1 (see fest_Click)
inline bool wp_copy_busy = false;                   // a waypoint's position is being copied in
inline bool wp_list_busy = false;                   // the frame selects a point's source waypoint
inline double cal_change_at = -1e300;               // monotonic time of the last counted change

// The map title box: selects a leading placeholder "<...>" when it gets the focus.
class TitleEdit : public QLineEdit {
public:
    explicit TitleEdit(QWidget* parent) : QLineEdit(parent) {}
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* e) override;
};

// The calibration frame's controls (captions from their text numbers). Index 0 is point 1 (red,
// left column), index 1 point 2 (blue, right column).
class CalFrame : public QWidget {
public:
    explicit CalFrame(QWidget* parent);
    ~CalFrame() override;
    // The frame of the loaded panel; nullptr when the panel is not loaded.
    static CalFrame* get();

    std::array<QLabel*, 2> Punkt_l{}, x{}, y{}, kom{};
    QLabel *Bezeichnung3 = nullptr, *T_zone = nullptr, *T_lon = nullptr, *T_lat = nullptr, *kopiert = nullptr;
    std::array<QLineEdit*, 2> zone{}, lon{}, lat{};
    std::array<QComboBox*, 2> wayp{};
    QCheckBox* fest = nullptr;
    std::array<QLabel*, 5> Tip{};
    QComboBox* scanres = nullptr;
    QLabel *Label1 = nullptr, *dehn_t = nullptr;
    QScrollBar* dehn_w = nullptr;
    QGroupBox* Rahmen2 = nullptr;
    std::array<QPushButton*, 3> cal_ok{};
    TitleEdit* karte_titel = nullptr;

    // The rows of the two coordinate fields: latitude above longitude (degree formats) or east
    // above north (grid formats), on screen and in the tab order.
    void rows_lay_out(bool lat_first);
    int row_of(QWidget* w) const;   // grid row of a control (tests, layout)

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QGridLayout* grid_ = nullptr;
};

// Builds the calibration frame into the panel's `zeich_cal` and the two map entries of its
// menu "Karte" (open and calibrate).
void cal_frame_build(zeich_st& panel);

// ---- steps -------------------------------------------------------------------------------------
// A calibration value was changed in the frame: the preview button asks for a preview and, with
// automatic preview, the map window's next blink tick (a full interval later) runs it.
void cal_panel_state();
// Whether the blink tick may run the pending preview: one full blink interval after the last change.
bool cal_preview_due();
// One decimal, a trailing ".0" dropped: 12 and 12.5.
std::string num_text_1(float v);
// The numbers of a point's pixel label "a/W" (a decimal comma allowed): the pixel a and the
// picture's size W; 0 for either that is no number, W 0 without a "/".
struct PixelLabel {
    double a = 0, size = 0;
};
PixelLabel pixel_label(const std::string& caption);
// The 6-character source waypoint name of a point from the text its waypoint list shows
// (`stored`: the name the point had): a chosen waypoint's name; blanks for a point typed by
// hand; the stored name while the list shows it in angle brackets.
std::string source_name(const std::string& shown, const std::string& stored);
// The points from the frame, the view placed on point 1 when it is away from the map, the map drawn.
void cal_preview();
// The check lines of the frame (rotation, scale) from its fields.
void cal_check_frame();
// Leaves calibration mode: markers, frame and map edge lines hidden.
void cal_leave();
// The question before unsaved changes of the calibration are thrown away (text 7200, as the
// frame's cancel asks it): true to go on; no question without changes.
bool changes_may_go();
// Leaves calibration without saving: unsaved (previewed) points are dropped, cal_state 0, so
// that the next drawing reads the stored calibration file again and not the previewed points.
void cal_drop();

// ---- coordinate entry ----------------------------------------------------------------------------
// The key filter of a latitude (lat_field) or longitude field for position format `posform`:
// `before` is the field's text before the caret, `field` the whole text. Returns the character to
// insert, 0 to drop the key (`refused`: drop it with a beep).
char cal_key_filter(int posform, bool lat_field, const std::string& before, const std::string& field, char key,
                    bool& refused);
// The grid zone of the view's centre, in which both points are given (formats below 8).
std::string view_zone();
void lat_Change(int index);
void fest_Click();
void wayp_Click(int index);
// A number of dots per inch from a text ("150 dpi", a profile's "Scan" value); 0 when it is none.
int16_t dpi_of(const std::string& s);
void scanres_Click();

// ---- opening, commit, stretch --------------------------------------------------------------------
void karte_kalibrieren_Click();
// Chooses a map picture; true when one was chosen and opened.
bool karte_oeffnen_Click();
void cal_ok_Click(int index);
void dehn_w_Change();

// ---- the panel's options as calibration sets them ---------------------------------------------
// Runs `change` on map::panel / core::map_opts between taking the panel's controls and showing
// them again (a control set this way runs its own handler, as a user's choice would).
void panel_option_set(const std::function<void()>& change);
int panel_scale_mode();   // the chosen option of the scale mode (0 overview, 1 typed, 2 mouse)
void panel_scale_mode_set(int mode);

// Everything of the calibration back to the start (tests).
void cal_reset();

}   // namespace map
