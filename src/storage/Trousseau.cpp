/*
 * Blocks the caller in a local event loop until the job finishes or five seconds pass.
 */
#include "storage/Trousseau.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace olmu::storage {

bool termineTrousseau(QKeychain::Job &job)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    // A job that finished inside start() has already called quit(), which a loop entered
    // afterwards would not see.
    if (!done)
        loop.exec();
    return done;
}

} // namespace olmu::storage
