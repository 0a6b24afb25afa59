#pragma once

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <unistd.h>

// Root may write anywhere, so the read-only cases drop to an unprivileged user (whose the
// store then is) and come back afterwards.
class Unprivileged
{
public:
    explicit Unprivileged(const QString &tree)
    {
        if (geteuid() != 0)
            return;
        const uid_t nobody = 65534;
        QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        bool owned = ::chown(QFile::encodeName(tree).constData(), nobody, nobody) == 0;
        while (it.hasNext())
            owned = ::chown(QFile::encodeName(it.next()).constData(), nobody, nobody) == 0 && owned;
        dropped_ = owned && setresgid(nobody, nobody, 0) == 0;
        if (dropped_ && setresuid(nobody, nobody, 0) != 0) {
            setresgid(0, 0, 0);
            dropped_ = false;
        }
        failed_ = !dropped_;
    }
    ~Unprivileged()
    {
        if (dropped_) {
            setresuid(0, 0, 0);
            setresgid(0, 0, 0);
        }
    }
    bool failed() const { return failed_; }

private:
    bool dropped_ = false;
    bool failed_ = false;
};
