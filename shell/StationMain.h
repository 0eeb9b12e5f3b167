#pragma once
// The entry of the nurse, records office and administration programs: the data module
// starts the local database runner and connects, then runs the workstation's login form and
// with it the whole session. "--check-start" closes the login as soon as it is up.

#include "core/TDMod.h"

class QApplication;

// runLogin: the workstation's `Tfm_login::Run`. The program's exit code: 0 when the login
// form was reached.
int RunStation(QApplication& app, int style, TDMod::Options options, bool (*runLogin)(TDMod&, bool closeAtOnce));
