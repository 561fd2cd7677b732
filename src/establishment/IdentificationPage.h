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

    // What the registration shows on the page: the button, the reply of the
    // server, the status line, and the box of a missing field.
    void setRegistrationEnabled(bool on);
    void clearReply();
    void appendReply(const QString &text);
    void setRegistrationStatus(const QString &text);
    // `field`: ET_NOM, ET_CP, ET_VILLE, ET_REFERENT or ET_MAIL.
    void focusField(const QString &field);

signals:
    // "S'enregistrer sur internet" was clicked.
    void registrationRequested();

protected:
    void hideEvent(QHideEvent *event) override;

private:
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

    TdmdDatas *m_dm;
    bool m_developpeur = false;
};

} // namespace olmu
