/*
 * Turns a background check into a blocking call. A local event loop keeps the application painting
 * until the result callback has reduced the file states to a single flag, which is the return
 * value.
 */
#include "app/VerificationDemarrage.h"

#include "common/Background.h"
#include "storage/Integrite.h"

#include <QEventLoop>
#include <QProgressDialog>

namespace olmu {

bool verifieApresInterruption(const QString &dataDir, QWidget *parent)
{
    QProgressDialog progression(QStringLiteral("Olmu ne s'est pas fermé normalement la dernière "
                                               "fois.\nVérification des fichiers de données..."),
                                QString(), 0, 0, parent);
    progression.setObjectName(QStringLiteral("dlgVerificationFichiers"));
    progression.setWindowTitle(QStringLiteral("Olmu"));
    progression.setCancelButton(nullptr);
    progression.setWindowModality(Qt::ApplicationModal);
    progression.setMinimumDuration(0);
    progression.show();

    QEventLoop loop;
    bool damaged = false;
    // The result callback writes to loop and damaged by reference; both outlive it because exec()
    // below holds this frame until the callback calls quit().
    runInBackground<QList<storage::EtatFichier>>(
        &progression, [dataDir] { return storage::verifieFichiers(dataDir); },
        [&](const QList<storage::EtatFichier> &etats) {
            // One damaged file is enough; a later undamaged one cannot reset the flag.
            for (const storage::EtatFichier &e : etats)
                damaged = damaged || e.endommage();
            loop.quit();
        });
    loop.exec();
    progression.close();
    return damaged;
}

} // namespace olmu
