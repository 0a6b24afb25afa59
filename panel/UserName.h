#pragma once

#include <QString>

// The name of the user running the program, for the records the program writes: the account's
// full name from the system, else the login name.
QString userName();

// The full name in an account's comment field (the first comma-separated part of a passwd
// GECOS field), or the login name when that part is blank.
QString userNameFrom(const QString &gecos, const QString &login);
