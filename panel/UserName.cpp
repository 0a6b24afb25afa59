#include "UserName.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#define SECURITY_WIN32
#include <lmcons.h>
#include <security.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

QString userNameFrom(const QString &gecos, const QString &login)
{
    // The other parts (office, phones) follow the first comma.
    const QString full = gecos.section(QLatin1Char(','), 0, 0).trimmed();
    return full.isEmpty() ? login : full;
}

QString userName()
{
#ifdef Q_OS_WIN
    wchar_t name[512];
    ULONG size = ULONG(std::size(name));
    if (GetUserNameExW(NameDisplay, name, &size) && size > 0)
        return QString::fromWCharArray(name, int(size));
    DWORD loginSize = DWORD(std::size(name));
    if (GetUserNameW(name, &loginSize) && loginSize > 1)
        return QString::fromWCharArray(name, int(loginSize - 1)); // with its terminating zero
    return qEnvironmentVariable("USERNAME");
#else
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? std::size_t(bufferSize) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return userNameFrom(QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : ""),
                            QString::fromLocal8Bit(found->pw_name));
    // An account the system does not list (a container's bare uid).
    const QString login = qEnvironmentVariable("USER");
    return login.isEmpty() ? qEnvironmentVariable("LOGNAME") : login;
#endif
}
