/*
 * Locates the settings file and obtains the FTP password, whatever its source. The sources are
 * tried in a fixed order and the first that yields a password ends the search, so a run with a
 * stored password or the environment variable set does not wait for input. The question goes to
 * the error stream, which keeps it out of the command's normal output.
 */
#include "cli/CliNetwork.h"

#include "net/FtpPassword.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace olmu::cli {

namespace {

// While it lives, what is typed on the terminal is not shown (nothing
// changes when the standard input is not a terminal).
class SaisieMasquee
{
public:
    SaisieMasquee()
    {
#ifdef Q_OS_WIN
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        // The current mode has to be read before it is changed, as the destructor puts it back;
        // m_active stays false when either step fails.
        m_active = m_handle != INVALID_HANDLE_VALUE && GetConsoleMode(m_handle, &m_mode)
            && SetConsoleMode(m_handle, m_mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
        m_active = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_mode) == 0;
        if (m_active) {
            termios hidden = m_mode;
            hidden.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSANOW, &hidden) == 0;
        }
#endif
    }
    ~SaisieMasquee()
    {
        // Without a successful change there is nothing to put back.
        if (!m_active)
            return;
#ifdef Q_OS_WIN
        SetConsoleMode(m_handle, m_mode);
#else
        tcsetattr(STDIN_FILENO, TCSANOW, &m_mode);
#endif
    }
    // A copy would restore the mode a second time, at the end of its own life.
    SaisieMasquee(const SaisieMasquee &) = delete;
    SaisieMasquee &operator=(const SaisieMasquee &) = delete;

private:
    bool m_active = false;
#ifdef Q_OS_WIN
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    DWORD m_mode = 0;
#else
    termios m_mode {};
#endif
};

} // namespace

QString cliSettingsFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("olmu.ini"));
}

bool cliFtpPassword(const net::NetworkSettings &settings, QTextStream &err, QString *password)
{
    if (net::FtpPassword::read(settings, password) == net::FtpPassword::Status::Found)
        return true;
    const QByteArray env = qgetenv("OLMU_FTP_PASSWORD");
    if (!env.isEmpty()) {
        *password = QString::fromLocal8Bit(env);
        return true;
    }
    QByteArray line;
    {
        // The password is not shown as it is typed: the terminal stops
        // echoing before the question is asked.
        const SaisieMasquee masquee;
        err << "Mot de passe FTP de " << settings.ftpUser << " : ";
        err.flush();
        QFile in;
        // Leaving here still restores the echo, through the destructor of masquee.
        if (!in.open(stdin, QIODevice::ReadOnly))
            return false;
        line = in.readLine();
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The Enter key was not echoed either, so the prompt's line is ended here.
    err << '\n';
    err.flush();
    if (line.isEmpty())
        return false;
    *password = QString::fromLocal8Bit(line);
    // Has to follow the decoding, since it overwrites the bytes just read.
    line.fill('\0');
    return true;
}

} // namespace olmu::cli
