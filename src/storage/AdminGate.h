// The administrator code that guards the reference lists and the club text.
//
// The code is 7 capital letters or digits. It is kept only as a salted hash,
// with the data it protects: in the main file "Datas.ABS" (table
// Administration), opened by the program under the connection "dbBase". Older
// versions kept it in the settings file (section "Administration", key "Mot
// de passe"): the upgrade of the main file takes it over, and it is still
// read there while the main file holds none (or is not open). While no hash
// is stored anywhere, the program's default code is in force; when a place
// that may hold it cannot be read (a settings file of another user, a main
// file that fails), the code is unknown and no answer passes. An answer passes
// when its first 7 characters, letters a to z made capital, equal the code:
// a shorter answer fails, characters after the seventh are ignored.
//
// The development aid that copies the code to the clipboard before each
// prompt is a setting of the same section, off unless the file turns it on.
#pragma once

#include <QString>

namespace olmu::admin {

inline constexpr int LongueurCode = 7;

inline constexpr const char *SectionAdministration = "Administration";
inline constexpr const char *CleMotDePasse = "Mot de passe";
inline constexpr const char *ClePressePapier = "Mot de passe dans le presse-papier";

// The answer as it is compared: its first 7 characters with the letters a to
// z made capital (other characters unchanged). Shorter answers are returned
// whole, so that they never match.
QString NormaliseReponse(const QString &answer);

// True for exactly 7 characters, each a capital letter A to Z or a digit.
bool CodeConforme(const QString &code);

// A salted hash of the code (argon2id, libsodium's string form, which holds
// the salt and the cost settings); empty when hashing fails.
QString HacheCode(const QString &code);
// True when `code` is the code that `hash` was made from. A hash whose cost
// is above the program's own, or that is not well formed, never matches.
bool VerifieHache(const QString &hash, const QString &code);

// The settings file used by the gate: the program's own settings file unless
// another one was set (tests).
QString cheminConfiguration();
void setCheminConfiguration(const QString &iniPath);

// The hash in force: the stored one, or the default code's hash (computed
// once, kept in memory, never written) when none is stored; empty when the
// stored one cannot be read.
QString hacheEnVigueur(const QString &iniPath = cheminConfiguration());
// False when a place that may hold the code cannot be read.
bool codeLisible(const QString &iniPath = cheminConfiguration());
// What the prompt says instead of asking, then.
QString messageCodeIllisible(const QString &iniPath = cheminConfiguration());

// The administrator prompt's rule: true when the answer passes.
bool ReponseAcceptee(const QString &answer, const QString &iniPath = cheminConfiguration());

enum class Changement {
    Effectue, // the new code's hash is stored
    AncienIncorrect, // the old code does not pass
    NouveauNonConforme, // not exactly 7 capital letters or digits
    ConfirmationDifferente, // the two entries of the new code differ
    EcritureImpossible // the hash cannot be stored
};
// Replaces the code. The old code is checked with the prompt's rule; the new
// one must be given twice, identical, and be exactly 7 capital letters or
// digits. Only its hash is written, in the main file when it is open
// (otherwise in the settings file).
Changement ChangeCode(const QString &ancien, const QString &nouveau, const QString &confirmation,
                      const QString &iniPath = cheminConfiguration());
// The French message that reports a change's outcome.
QString MessageChangement(Changement result);

// The development aid: on when the settings file says so (off by default).
bool pressePapierActive(const QString &iniPath = cheminConfiguration());
// What the development aid may put on the clipboard: the default code while
// the aid is on and the default code is still in force; empty otherwise (a
// changed code is known only by its hash).
QString codePourPressePapier(const QString &iniPath = cheminConfiguration());

} // namespace olmu::admin
