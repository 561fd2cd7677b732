// Every message box, question, input box and file dialog of the program goes
// through this interface, so that tests can answer them.
#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace olmu {

class Prompts
{
public:
    enum Answer { Yes, No, Ok, Cancel };
    virtual ~Prompts() = default;

    // Plain box with OK.
    virtual void information(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    // Warning box with the buttons Yes and No; true only for Yes.
    virtual bool question(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    // Input box; `ok` false when cancelled. `password` masks the entry.
    virtual QString input(QWidget *parent, const QString &title, const QString &label,
                          const QString &initial, bool password, bool *ok)
        = 0;
    // File dialogs; empty when cancelled.
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &initialPath,
                             const QString &filter)
        = 0;
    virtual QString openFile(QWidget *parent, const QString &title, const QString &initialPath,
                             const QString &filter)
        = 0;

    // The system's print dialog and page set-up on `printer`; false when
    // cancelled. Opening a written file with the desktop's viewer.
    virtual bool print(QWidget *parent, QPrinter *printer);
    virtual bool pageSetup(QWidget *parent, QPrinter *printer);
    virtual void openDocument(const QString &path);

    // The program-wide instance (the real dialogs unless a test replaced it).
    static Prompts &instance();
    // Replaces the instance; returns the previous one.
    static std::unique_ptr<Prompts> install(std::unique_ptr<Prompts> prompts);
};

// Shortcut for Prompts::instance().
inline Prompts &prompts()
{
    return Prompts::instance();
}

// The user's documents folder (the home folder when there is none).
QString documentsFolder();

// The save dialog of an output (export, report, image, chart): a bare
// `initial` name starts in the documents folder; `extension` (".pdf") is
// added to a name without one; replacing a file is asked first; one of the
// program's own files, a folder or a device is refused with the reason and
// the dialog comes back. Empty when cancelled.
// The name proposed first lies in the last folder chosen for that kind of
// file (its extension), kept in the settings file; at first, and for a
// folder gone since, in the documents folder.
QString choisitFichierSortie(QWidget *parent, const QString &title, const QString &initial,
                             const QString &filter, const QString &extension = {});
// The folder a save dialog for files of `kind` ("pdf", "xlsx") opens in, and
// the one to remember after `file` was chosen (both: the running program's
// settings file, once its data folder is chosen).
QString dossierInitialSortie(const QString &kind);
void retientDossierSortie(const QString &kind, const QString &file);

// Answers prompts from a script; records what was asked. For tests.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        QString kind; // "information", "question", "input", "saveFile", "openFile"
        QString title;
        QString text;
        QString initialPath; // file dialogs
        QString filter; // file dialogs
    };

    void information(QWidget *parent, const QString &text, const QString &title = {}) override;
    bool question(QWidget *parent, const QString &text, const QString &title = {}) override;
    QString input(QWidget *parent, const QString &title, const QString &label,
                  const QString &initial, bool password, bool *ok) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &initialPath,
                     const QString &filter) override;
    QString openFile(QWidget *parent, const QString &title, const QString &initialPath,
                     const QString &filter) override;

    // Print and page set-up: answered from printAnswers (cancelled when
    // empty); openDocument only records the path.
    bool print(QWidget *parent, QPrinter *printer) override;
    bool pageSetup(QWidget *parent, QPrinter *printer) override;
    void openDocument(const QString &path) override;
    QList<bool> printAnswers;
    // When set, an accepted print goes to this PDF file.
    QString printFile;
    // The page of the printer at each print dialog.
    QList<QPageLayout> printedLayouts;

    // Queued answers, taken in order; when a queue is empty: question -> No,
    // input -> cancelled, file dialogs -> cancelled.
    QList<bool> questionAnswers;
    QList<QVariant> inputAnswers; // QString answers; an invalid QVariant cancels
    QStringList fileAnswers;
    // Called with every prompt as it is asked (before it is answered).
    std::function<void(const Asked &)> onAsk;

    QList<Asked> asked;
    QStringList messages() const; // texts of every information box, in order
    void clear();
};

// Installs a ScriptedPrompts for the lifetime of the guard and gives access to it.
class ScriptedPromptsGuard
{
public:
    ScriptedPromptsGuard();
    ~ScriptedPromptsGuard();
    ScriptedPrompts *operator->() { return m_scripted; }
    ScriptedPrompts &operator*() { return *m_scripted; }

private:
    ScriptedPrompts *m_scripted;
    std::unique_ptr<Prompts> m_previous;
};

} // namespace olmu
