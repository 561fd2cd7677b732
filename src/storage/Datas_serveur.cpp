// The data module on a PostgreSQL server: each file is a schema of one
// database (storage/Postgres.h).
#include "storage/Datas_dmd.h"

#include "storage/SchemaPostgres.h"

#include <QSqlQuery>

namespace olmu {

void TdmdDatas::setServeur(const pg::Parametres &serveur, const QString &motDePasse)
{
    m_serveur = serveur;
    m_motDePasse = motDePasse;
}

// Closes the group's tables, opens the connection, judges the stored layout version, settles
// read-only mode, then opens the tables. Version examples: negative or 0 refuses the opening, a
// value other than pg::VersionSchema opens for reading, an equal value allows writing unless
// m_lectureSeuleForcee is set.
bool TdmdDatas::ouvreSurServeur(bool principal, QString *error, Ouverture ouverture)
{
    const QString connection
        = QString::fromLatin1(principal ? MainConnection : QualityConnection);
    const QList<DataTable *> tables = principal ? m_mainTables : m_qualityTables;
    for (DataTable *t : tables)
        t->close();
    // Cleared on each call, so that a cause left by an earlier attempt is not read as the result
    // of this one.
    m_echec = storage::EchecOuverture::Aucun;
    const QString schema
        = QString::fromLatin1(principal ? pg::SchemaPrincipal : pg::SchemaQualite);
    if (!pg::ouvreConnexion(connection, m_serveur, m_motDePasse, schema, error)) {
        m_echec = storage::EchecOuverture::Autre;
        return false;
    }
    // The second argument false fetches the connection without trying to open it again.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QString why;
    const int version = pg::versionBase(db, &why);
    // Used once the connection is open: it closes it again and records Invalide, whereas a
    // connection that could not be made is recorded as Autre.
    auto refuse = [&](const QString &message) {
        m_echec = storage::EchecOuverture::Invalide;
        if (error)
            *error = message;
        db.close();
        return false;
    };
    if (version < 0)
        return refuse(pg::messageOuverture(m_serveur, why));
    if (version == 0)
        return refuse(pg::messageOuverture(
            m_serveur, QStringLiteral("elle ne contient pas les données d'Olmu (un administrateur "
                                      "les crée avec « olmu-cli pg-init » ou « olmu-cli "
                                      "pg-import »)")));
    // A layout of another version is never written by this program: the
    // server itself refuses every change of this session.
    const QString cle = m_serveur.description() + QLatin1Char('/') + schema;
    // Doubles as a flag: empty means writable, otherwise it holds the reason shown to the user.
    QString lecture;
    if (version != pg::VersionSchema)
        lecture = pg::messageVersion(version);
    else if (m_lectureSeuleForcee)
        lecture = QStringLiteral("La base PostgreSQL « %1 » est ouverte en lecture seule.")
                      .arg(m_serveur.description());
    if (!lecture.isEmpty()) {
        // The setting belongs to the server session, so it has to be sent again whenever the
        // connection is reopened.
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        m_lectureSeule.insert(cle, lecture);
    } else {
        m_lectureSeule.remove(cle);
    }
    // Set in both directions, since the same table objects may have been read-only at the previous
    // opening.
    for (DataTable *t : tables)
        t->setLectureSeule(!lecture.isEmpty());
    // The tables already carry their read-only state here but stay closed.
    if (ouverture == Ouverture::FichierSeul)
        return true;
    for (DataTable *t : tables) {
        if (!t->open()) {
            if (error)
                *error = t->lastError();
            return false;
        }
    }
    return true;
}

} // namespace olmu
