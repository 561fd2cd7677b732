// Changing the establishment's kind on "Identification" names the staff lines
// left on posts the new kind does not offer: they count 0 € until typed again
// under an offered post.
#include "common/Prompts.h"
#include "costing/CalculStore.h"
#include "costing/CostComputation.h"
#include "establishment/IdentificationPage.h"
#include "storage/Datas_dmd.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

namespace {
// Follows a change of the establishment's kind from the page to the warning about staff lines and
// on to the cost. The kind is changed either with the keyboard or by the developer's reset, and
// the scripted prompts record the message that results. The first test also computes the example
// to confirm the zero cost the message announces, while the last one calls the message builder
// directly. This constant is the example's title in the quotes the message puts around it.
const QString Exemple = QStringLiteral("« Exemple : unité de 12 000 préparations par an »");

// Identification on its own in a window, as in its tab.
IdentificationPage *showIdentification(TdmdDatas *dm, QWidget &window)
{
    // The window becomes the owner of both layout and page, so the returned pointer is valid only
    // as long as the window. Callers must still wait for the window to be active or exposed before
    // they send input.
    auto *layout = new QVBoxLayout(&window);
    auto *page = new IdentificationPage(dm, &window);
    layout->addWidget(page);
    window.show();
    return page;
}
} // namespace

class TestKindPosts : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the starting kind, the key that moves the list by one entry, the kind reached
    // and the exact message. An empty message means that none may appear.
    void kindChangeNamesTheLinesLeftOff_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Shared by the two rows that end on Privé, since the text depends on the kind reached and
        // not on the one left. The example's Préparateur PPH line is absent because a private
        // establishment offers that post.
        const QString prive = QStringLiteral(
            "Le type d'établissement « Privé » ne propose pas le poste de ces lignes de "
            "personnel :\n"
            "\n%1 :"
            "\n- Préparation, Pharmacien PH : Pharmacien responsable"
            "\n- Préparation, Pharmacien PH : Pharmacien adjoint"
            "\n- Préparation, Interne pharmacie : Interne"
            "\n\nTant qu'elles restent sur ces postes, elles comptent pour 0 € dans le coût. "
            "Pour les compter, saisissez-les à nouveau sous un poste proposé.")
                                  .arg(Exemple);
        QTest::newRow("public to private: pharmacists and intern listed")
            << "Public" << int(Qt::Key_Down) << "Privé" << prive;
        // Privé stands between Public and ESPIC in the list, so it is reached with Up from here
        // and with Down from Public.
        QTest::newRow("ESPIC to private: the same lines")
            << "ESPIC" << int(Qt::Key_Up) << "Privé" << prive;
        QTest::newRow("private to ESPIC: every post offered, nothing said")
            << "Privé" << int(Qt::Key_Down) << "ESPIC" << QString();
        QTest::newRow("private to public: every post offered, nothing said")
            << "Privé" << int(Qt::Key_Up) << "Public" << QString();
    }

    void kindChangeNamesTheLinesLeftOff()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(QString, message);
        ScriptedPromptsGuard prompts;
        QTemporaryDir dir;
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        {
            QSqlQuery q(dm->dbMain());
            QVERIFY(q.prepare(QStringLiteral("UPDATE Etablissement SET ET_TYPE=?")));
            q.addBindValue(from);
            QVERIFY(q.exec());
        }
        // The kind was written by a direct query; the table must reread it or the list would still
        // show the delivered one.
        dm->tblEtablissement->refresh();

        QWidget window;
        auto *page = showIdentification(dm.get(), window);
        window.activateWindow();
        // Needed for the key press below: the list can only take keyboard focus in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *kind = child<QComboBox>(page, QStringLiteral("cbbET_TYPE"));
        QCOMPARE(kind->currentText(), from);
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key(key));
        QCOMPARE(kind->currentText(), to);
        // Read from the database, so the new kind is already stored at this point and not merely
        // selected.
        QCOMPARE(TypeEtablissement(dm->dbMain()), to);

        // Compares the whole list of messages, so a second message fails as surely as a wrong one.
        QCOMPARE(prompts->messages(), message.isEmpty() ? QStringList() : QStringList {message});

        // What the message says of the cost holds: the lines listed cost nothing.
        const auto r = CalculeResultats(dm->dbMain(), 2);
        QVERIFY(r);
        // Asks for the lines left off under the new kind. For the kinds that offer every post the
        // list is empty and the loop has nothing to check.
        const QList<LigneHorsPoste> out = LignesHorsPostes(dm->dbMain(), to);
        for (const LigneHorsPoste &l : out) {
            // The results keep one list per team, so the team of the line decides where its post
            // is looked up.
            const QList<LignePersonnel> &equipe = l.equipe == Equipe::Preparation ? r->personnel
                : l.equipe == Equipe::Controle                                   ? r->controle
                                                                                 : r->prevention;
            for (const LignePersonnel &p : equipe)
                if (p.poste == l.poste)
                    QCOMPARE(p.coutTotal, 0.0);
        }
    }

    // The developer's reset brings the kind back to "Public": a manager's
    // line of a private establishment is named.
    void resetNamesTheLinesLeftOff()
    {
        ScriptedPromptsGuard prompts;
        QTemporaryDir dir;
        auto dm = test::openDeliveredCopy(dir.path());
        QVERIFY(dm);
        {
            QSqlQuery q(dm->dbMain());
            QVERIFY(q.exec(QStringLiteral("UPDATE Etablissement SET ET_TYPE='Privé'")));
            // Adds a line to calculation 1 that a private establishment accepts and a public one
            // does not; the message expected below shows it as a Pharmacien gérant of the
            // preparation team.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Personnel (PE_CALCUL, PE_TYPE, PE_NOM, "
                                          "PE_POURCENTAGE) VALUES (1, 3, 'Gérant', 20)")));
        }
        dm->tblEtablissement->refresh();
        QWidget window;
        auto *page = showIdentification(dm.get(), window);
        // Being exposed is enough here, as a mouse click does not depend on keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->setDeveloperMode(true);
        prompts->questionAnswers = {true};
        QTest::mouseClick(child<QPushButton>(page, QStringLiteral("btnReinitialiser")),
                          Qt::LeftButton);
        QCOMPARE(TypeEtablissement(dm->dbMain()), QStringLiteral("Public"));
        // The confirmation question is not counted among the messages, so the one left is the
        // warning.
        QCOMPARE(prompts->messages().size(), 1);
        // The line must come directly under the title of its calculation, and the closing line
        // break makes sure that nothing follows the name.
        QVERIFY(prompts->messages().first().contains(
            QStringLiteral("« Calcul de l'établissement » :\n- Préparation, Pharmacien gérant : "
                           "Gérant\n")));
    }

    // A long list stays readable on the screen: twelve lines, then a count.
    void longListEndsWithTheCount()
    {
        // Built by hand, with no database: 14 lines of the same calculation, team and post that
        // differ only in their name.
        QList<LigneHorsPoste> lignes;
        for (int i = 1; i <= 14; ++i)
            lignes.append({1, QStringLiteral("Calcul de l'établissement"), Equipe::Controle, 1,
                           QStringLiteral("Pharmacien PH"), QStringLiteral("Ligne %1").arg(i)});
        const QStringList texte = messageLignesHorsPostes(QStringLiteral("Privé"), lignes)
                                      .split(QLatin1Char('\n'));
        // 12 of the 14 lines are written out, and the remaining 14 - 12 = 2 are given as a count.
        QCOMPARE(texte.filter(QStringLiteral("- Contrôle, Pharmacien PH : Ligne ")).size(), 12);
        QVERIFY(texte.contains(QStringLiteral("- et 2 autres lignes")));
        // Lines of the same calculation share one heading instead of repeating it.
        QCOMPARE(texte.filter(QStringLiteral("« Calcul de l'établissement » :")).size(), 1);
    }
};

QTEST_MAIN(TestKindPosts)
#include "tst_kindposts.moc"
