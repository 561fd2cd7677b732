// "Présentation" > "Identification": the establishment row.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace olmu {

class TdmdDatas;

class IdentificationPage : public QWidget
{
    Q_OBJECT
public:
    explicit IdentificationPage(TdmdDatas *dm, QWidget *parent = nullptr);
    // Ctrl+Alt+Z reveals the reset button until the program ends.
    void setDeveloperMode(bool on);

    void btnReinitialiserClick();

    QLineEdit *edtET_NOM = nullptr;
    QLineEdit *edtET_ID = nullptr;
    QLineEdit *edtET_CP = nullptr;
    QLineEdit *edtET_VILLE = nullptr;
    QComboBox *cbbET_TYPE = nullptr;
    QLineEdit *edtET_REFERENT = nullptr;
    QLineEdit *edtET_MAIL = nullptr;
    // Reply of the registration and its status (filled by the registration).
    QPlainTextEdit *memReponse = nullptr;
    QLabel *labStatut = nullptr;
    QPushButton *btnEnregistrer = nullptr;
    QPushButton *btnReinitialiser = nullptr;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    TdmdDatas *m_dm;
    bool m_developpeur = false;
};

} // namespace olmu
