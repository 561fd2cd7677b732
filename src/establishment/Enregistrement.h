// Registration of the establishment with the maker's web site: the checks,
// the form, the reply. The request itself is a net::Transfer::postForm on
// NetworkSettings::registrationUrl().
#pragma once

#include "net/Transfer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace olmu {

class DataTable;

namespace net {
struct NetworkSettings;
}

struct ChampObligatoire
{
    QString field; // "ET_NOM"
    QString message; // "Veuillez saisir le nom de l'établissement"
};

// The boxes checked before sending, in order.
const QList<ChampObligatoire> &champsObligatoires();
// The first required field of the current establishment row whose text is
// empty (blanks count as text); null when none is.
const ChampObligatoire *premierChampVide(const DataTable *etablissement);

QString texteConnexionEnCours(); // "Connexion sur la base de données..."
QString texteEnregistrementEffectue(); // "Enregistrement / Mise à jour effectué"
// Status and message of a registration that did not give a number.
QString texteEnregistrementEchoue();
QString messageEnregistrementEchoue(const QString &detail);

// Name and version of the running operating system.
QString systemeExploitation();

// The form fields, in order, from the stored establishment row.
QList<QPair<QString, QString>> formulaireEnregistrement(const DataTable *etablissement,
                                                       const QString &systeme);

// A registration reply is a number: a longer one is given up at this size,
// and the whole request after this time.
inline constexpr qint64 TailleMaxReponseEnregistrement = 4096;
inline constexpr int DureeMaxEnregistrementMs = 60000;
// Sets those limits on the transfer that posts the registration.
void limiteTransfertEnregistrement(net::Transfer &transfer);

// The registration number of a reply: a positive decimal integer with
// blanks or line breaks around it; nothing for any other reply.
std::optional<int> numeroEnregistrement(const QByteArray &reply);

// A reply as it may be shown on a terminal: decoded leniently, control
// characters (escape sequences included) replaced by "�", at most `maximum`
// characters followed by "…" when it was longer.
QString extraitReponse(const QByteArray &reply, int maximum = 200);

// Stores `numero` in ET_ID and posts the row. False with the engine's error.
bool enregistreNumero(DataTable *etablissement, int numero, QString *error);

// The whole registration, synchronously (command-line tool): posts the form,
// reads the reply, stores the number. `reply` receives the reply text.
// False with a French message; ET_ID then keeps its value.
bool enregistreEtablissement(DataTable *etablissement, const net::NetworkSettings &settings,
                             net::Transfer &transfer, QString *reply, QString *error);

} // namespace olmu
