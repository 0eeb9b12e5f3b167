#pragma once
// Stand-in for the login form until it is written: the last step of the start-up shows a
// plain window saying the login comes next. Replaced by Tfm_login.

class TDMod;

void RunLoginStandIn(TDMod& dmod);
