// "Description" page of the calculation editor: title, description, yearly
// counts, lock and password of the current calculation.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace olmu {

class DataTable;
class NumberEdit;
class TdmdDatas;

class DescriptionPage : public QWidget
{
    Q_OBJECT
public:
    explicit DescriptionPage(TdmdDatas *dm, QWidget *parent = nullptr);

    // Leaving the page: the typed password is stored, the calculation posted.
    void leave();
    // Leaving the title: the calculation is posted.
    void titreExit();
    // Leaving the password: a typed password is stored as its hash and the
    // field emptied; the stored one is never shown.
    void passeExit();
    void focusTitre();

signals:
    void titreValide(); // the title was posted on leaving it

private:
    void metAJourMotDePasse();
    // The user chose a lock mode in the list.
    void verrouillageChoisi(int index);

    DataTable *m_calcul;
    QLineEdit *edtCA_TITRE = nullptr;
    QPlainTextEdit *edtCA_DESCRIPTIF = nullptr;
    NumberEdit *edtCA_PREP_ETA = nullptr;
    NumberEdit *edtCA_PREP_EXT = nullptr;
    NumberEdit *edtCA_CTRL_ETA = nullptr;
    NumberEdit *edtCA_CTRL_EXT = nullptr;
    QComboBox *cbbCA_VEROUILLE = nullptr;
    QLineEdit *edtCA_PASSE = nullptr;
};

} // namespace olmu
