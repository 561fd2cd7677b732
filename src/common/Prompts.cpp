/*
 * Callers reach the dialogs through one replaceable object held in a static slot, filled with the
 * real Qt dialogs on first use. The choice of an output file is built on top of that object, so
 * its loop of refusals and overwrite questions runs the same way with real dialogs and with
 * scripted answers. The scripted variant records a prompt, calls the hook, then takes the next
 * queued answer. The guard swaps it in and puts the previous object back when it goes out of
 * scope.
 */
#include "common/Prompts.h"

#include "storage/DossierDonnees.h"
#include "storage/FichierSortie.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QUrl>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace olmu {

namespace {

QString applicationTitle()
{
    return QStringLiteral("Olmu");
}

// The real dialogs. Without a parent, the message and input boxes attach to the active window;
// print(), pageSetup() and openDocument() are inherited from the base class.
class WidgetPrompts : public Prompts
{
public:
    void information(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::Information, title.isEmpty() ? applicationTitle() : title,
                        text, QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
        box.exec();
    }

    bool question(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::Warning, title.isEmpty() ? applicationTitle() : title, text,
                        QMessageBox::Yes | QMessageBox::No,
                        parent ? parent : QApplication::activeWindow());
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
        // Enter pressed without reading must not confirm; Escape and closing the box count as No
        // as well.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString input(QWidget *parent, const QString &title, const QString &label,
                  const QString &initial, bool password, bool *ok) override
    {
        QInputDialog dlg(parent ? parent : QApplication::activeWindow());
        dlg.setWindowTitle(title);
        dlg.setLabelText(label);
        dlg.setTextValue(initial);
        dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        dlg.setOkButtonText(QStringLiteral("OK"));
        dlg.setCancelButtonText(QStringLiteral("Annuler"));
        const bool accepted = dlg.exec() == QDialog::Accepted;
        // `ok` may be null. Without it a cancelled box and an accepted empty entry look alike,
        // since both return an empty string.
        if (ok)
            *ok = accepted;
        return accepted ? dlg.textValue() : QString();
    }

    QString saveFile(QWidget *parent, const QString &title, const QString &initialPath,
                     const QString &filter) override
    {
        // Replacing a file is asked in French by choisitFichierSortie().
        return QFileDialog::getSaveFileName(parent, title, initialPath, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }

    QString openFile(QWidget *parent, const QString &title, const QString &initialPath,
                     const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, initialPath, filter);
    }
};

// A static local, so the slot exists by the time it is first asked for, whatever the order of
// initialisation.
std::unique_ptr<Prompts> &slot()
{
    static std::unique_ptr<Prompts> current;
    return current;
}

} // namespace

// The reference stays good until the next install(), which may let the object be destroyed.
Prompts &Prompts::instance()
{
    auto &s = slot();
    if (!s)
        s = std::make_unique<WidgetPrompts>();
    return *s;
}

// The previous object is null when no prompt had been used yet. Installing null is allowed: the
// next instance() call then creates the real dialogs.
std::unique_ptr<Prompts> Prompts::install(std::unique_ptr<Prompts> prompts)
{
    auto previous = std::move(slot());
    slot() = std::move(prompts);
    return previous;
}

// The user's choices are written into `printer` by the dialog; drawing is left to the caller once
// this returns true.
bool Prompts::print(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dlg(printer, parent ? parent : QApplication::activeWindow());
    dlg.setWindowTitle(QStringLiteral("Imprimer"));
    return dlg.exec() == QDialog::Accepted;
}

bool Prompts::pageSetup(QWidget *parent, QPrinter *printer)
{
    QPageSetupDialog dlg(printer, parent ? parent : QApplication::activeWindow());
    dlg.setWindowTitle(QStringLiteral("Mise en page"));
    return dlg.exec() == QDialog::Accepted;
}

void Prompts::openDocument(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

namespace {

const QString SectionDossiers = QStringLiteral("Dossiers des fichiers écrits");

// The kind of file a save dialog writes: its extension, lower case.
QString genreFichier(const QString &initial, const QString &filter, const QString &extension)
{
    // Three sources in order: the given extension (".pdf" gives "pdf"), the suffix of the proposed
    // name, then the first pattern of the filter, where "(*.jpg *.jpeg)" gives "jpg". A filter
    // such as "(*.*)" matches nothing and leaves the kind empty, so no folder is remembered.
    QString kind = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (kind.isEmpty())
        kind = QFileInfo(initial).suffix();
    if (kind.isEmpty()) {
        static const QRegularExpression first(QStringLiteral("\\*\\.(\\w+)"));
        kind = first.match(filter).captured(1);
    }
    // Lower case, so that ".PDF" and ".pdf" share one remembered folder.
    return kind.toLower();
}

} // namespace

QString dossierInitialSortie(const QString &kind)
{
    // Remembered in the running program's settings file only: a test (no
    // data folder chosen) starts from the documents every time.
    if (!kind.isEmpty() && storage::dossierDonneesEtabli()) {
        const QString last = readIniValue(settingsFilePath(), SectionDossiers, kind);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    return documentsFolder();
}

void retientDossierSortie(const QString &kind, const QString &file)
{
    // The same condition as for reading. What is stored is the folder of the file, under the kind
    // as key.
    if (!kind.isEmpty() && storage::dossierDonneesEtabli())
        writeIniValue(settingsFilePath(), SectionDossiers, kind, QFileInfo(file).absolutePath());
}

QString choisitFichierSortie(QWidget *parent, const QString &title, const QString &initial,
                             const QString &filter, const QString &extension)
{
    // A bare name starts in the last folder used for that kind of file, at
    // first in the documents folder, never in the program's.
    const QString kind = genreFichier(initial, filter, extension);
    // An absolute path is proposed as it stands; a relative one is placed in the remembered or
    // documents folder.
    QString proposed = initial;
    if (QFileInfo(initial).isRelative())
        proposed = QDir(dossierInitialSortie(kind)).filePath(initial);
    // The loop ends on a cancelled dialog or an accepted file. After a refusal or a No, the dialog
    // reopens on the path just chosen, so the user can correct it instead of starting over.
    for (;;) {
        QString file = prompts().saveFile(parent, title, proposed, filter);
        if (file.isEmpty())
            return {};
        // Done before the checks below, so that they look at the name really written: "bilan" with
        // ".xlsx" is tested as "bilan.xlsx". A name that already has a suffix, even a different
        // one, is kept as typed.
        if (!extension.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += extension;
        // An empty text means the path is accepted. Asked before the overwrite question, so that
        // nobody confirms replacing a file that is then refused.
        const QString refus = storage::refusSortie(file);
        if (!refus.isEmpty()) {
            prompts().information(parent, refus, title);
            proposed = file;
            continue;
        }
        // This is the one overwrite question, as the real save dialog has its own turned off.
        if (QFileInfo::exists(file)
            && !prompts().question(parent,
                                   QStringLiteral("Le fichier « %1 » existe déjà.\nVoulez-vous le "
                                                  "remplacer ?")
                                       .arg(QDir::toNativeSeparators(file)),
                                   title)) {
            proposed = file;
            continue;
        }
        // Remembered after all checks have passed, so a refused or abandoned path leaves the
        // folder unchanged.
        retientDossierSortie(kind, file);
        return file;
    }
}

// ---- scripted -----------------------------------------------------------------

void ScriptedPrompts::information(QWidget *, const QString &text, const QString &title)
{
    Asked a {QStringLiteral("information"), title, text, {}, {}};
    asked.append(a);
    // The hook runs before the queue is read, so a test can still append the answer from inside
    // it. The other scripted prompts keep this order too.
    if (onAsk)
        onAsk(a);
}

bool ScriptedPrompts::question(QWidget *, const QString &text, const QString &title)
{
    Asked a {QStringLiteral("question"), title, text, {}, {}};
    asked.append(a);
    if (onAsk)
        onAsk(a);
    return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
}

QString ScriptedPrompts::input(QWidget *, const QString &title, const QString &label,
                               const QString &, bool, bool *ok)
{
    Asked a {QStringLiteral("input"), title, label, {}, {}};
    asked.append(a);
    if (onAsk)
        onAsk(a);
    const QVariant answer = inputAnswers.isEmpty() ? QVariant() : inputAnswers.takeFirst();
    // Validity decides, not content: a queued empty string is an accepted empty entry, whereas an
    // invalid QVariant or an empty queue cancels.
    if (ok)
        *ok = answer.isValid();
    return answer.isValid() ? answer.toString() : QString();
}

QString ScriptedPrompts::saveFile(QWidget *, const QString &title, const QString &initialPath,
                                  const QString &filter)
{
    Asked a {QStringLiteral("saveFile"), title, QString(), initialPath, filter};
    asked.append(a);
    if (onAsk)
        onAsk(a);
    // Shared with openFile(), so answers must be queued in the order the dialogs come up. An empty
    // queue cancels, which also ends the loop of choisitFichierSortie().
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompts::openFile(QWidget *, const QString &title, const QString &initialPath,
                                  const QString &filter)
{
    Asked a {QStringLiteral("openFile"), title, QString(), initialPath, filter};
    asked.append(a);
    if (onAsk)
        onAsk(a);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

bool ScriptedPrompts::print(QWidget *, QPrinter *printer)
{
    Asked a {QStringLiteral("print"), QString(), QString(), {}, {}};
    asked.append(a);
    if (onAsk)
        onAsk(a);
    const bool accepted = printAnswers.isEmpty() ? false : printAnswers.takeFirst();
    // Turns an accepted print into a PDF file, so that no real printer is needed.
    if (accepted && printer && !printFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printFile);
    }
    // Recorded for cancelled dialogs too.
    if (printer)
        printedLayouts.append(printer->pageLayout());
    return accepted;
}

bool ScriptedPrompts::pageSetup(QWidget *, QPrinter *)
{
    Asked a {QStringLiteral("pageSetup"), QString(), QString(), {}, {}};
    asked.append(a);
    if (onAsk)
        onAsk(a);
    // Takes from the same queue as print(); the printer itself is left untouched.
    return printAnswers.isEmpty() ? false : printAnswers.takeFirst();
}

void ScriptedPrompts::openDocument(const QString &path)
{
    Asked a {QStringLiteral("openDocument"), QString(), path, {}, {}};
    asked.append(a);
    if (onAsk)
        onAsk(a);
}

QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const Asked &a : asked)
        if (a.kind == QLatin1String("information"))
            out.append(a.text);
    return out;
}

void ScriptedPrompts::clear()
{
    asked.clear();
    questionAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
}

ScriptedPromptsGuard::ScriptedPromptsGuard()
{
    auto scripted = std::make_unique<ScriptedPrompts>();
    // The raw pointer is taken before ownership moves into the slot; it is valid as long as the
    // script stays installed.
    m_scripted = scripted.get();
    m_previous = Prompts::install(std::move(scripted));
}

ScriptedPromptsGuard::~ScriptedPromptsGuard()
{
    // The returned script is dropped at once and so destroyed. Nested guards must end in reverse
    // order, as scopes do, for the right object to come back.
    Prompts::install(std::move(m_previous));
}

} // namespace olmu
