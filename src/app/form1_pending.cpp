/*
 * Start-up, exit, resize, unit, option, time-zone, profile, language and help commands of the main
 * window, each with an empty body that does nothing; Form_QueryUnload always returns true, so
 * closing is never refused here.
 */
#include "app/form1.h"
namespace app {
void Form1::Form_Load() {}
bool Form1::Form_QueryUnload() { return true; }
void Form1::Ende_Click() {}
void Form1::Form_Resize() {}
void Form1::einh_Click(int) {}
void Form1::einh_s_Click(int) {}
void Form1::einh_alt_Click(int) {}
void Form1::back_b_Click() {}
void Form1::backup_Click() {}
void Form1::dotyes_Click() {}
void Form1::Zeit_LZ_Click(int) {}
void Form1::Zeit_Z_Click(int) {}
void Form1::Zeit_LH_Click() {}
void Form1::Zeit_H_Click() {}
void Form1::prof_Click(int) {}
void Form1::prof_neu_Click() {}
void Form1::prof_loesch_Click() {}
void Form1::m_lang_sel_Click(int) {}
void Form1::hilf_Click(int) {}
}
