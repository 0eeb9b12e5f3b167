#pragma once
// The rights check of every workstation. Group "10" holds every right; any other user
// needs an EMR_YHBQX link to the right of that name in the workstation's catalogue. When
// the current user lacks it, another user may authorise the one action on the spot.

#include <QString>

class TDataBase;

// The catalogue and the flag column are those of the data module's workstation
// (PowerOptions::Current), read at each call.

bool HasPower(const QString& card, const QString& right);
// An enabled user with the workstation's flag: only such a user may log in or authorise.
bool IsEnabledUser(const QString& card);
// A user row of the card whose account is switched off (state 0, or none).
bool IsDisabledUser(const QString& card);
// The other user's password and right, under the login policy (locks and failures count as
// at a login). Shows the password message when the password or the user is refused.
bool CheckPasswordAndPower(const QString& card, const QString& password, const QString& right);
// The system-management commands (backup, the hospital name, …) in whatever workstation
// offers them: an enabled user with the administration workstation's flag, read now (it may
// have been taken away since the login). False after "你没有该权限！" otherwise.
bool CheckSystemManager(const QString& card);
// What other forms call, with the current user's card: true when the user holds the right
// or another user authorised it in the dialog; each authorisation is written to the log.
bool CheckPowerOrAuthorise(const QString& card, const QString& right);
