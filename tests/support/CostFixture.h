// A small main file in memory holding only what the cost rules read, with
// helpers to add a calculation and its lines.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace olmu::test {

class CostFixture
{
public:
    CostFixture();
    ~CostFixture();
    CostFixture(const CostFixture &) = delete;
    CostFixture &operator=(const CostFixture &) = delete;

    QSqlDatabase db() const;

    // Runs one statement with positional values; fails the test on error.
    QVariant exec(const QString &sql, const QVariantList &values = {});
    // Value of the first column of the first row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    void setEtablissement(const QVariant &type);
    qint64 addPoste(const QString &nom, double publicSalary, double prive, double espic,
                    bool isPublic = true, bool isPrive = true, bool isEspic = true);
    void addPrix(const QVariant &nom, const QVariant &prix);
    // A calculation with the given columns (others left empty).
    qint64 addCalcul(const QVariantMap &columns);
    qint64 addMateriel(qint64 calcul, const QString &type, const QVariant &acquisition,
                       const QVariant &fonct, const QVariant &choix, const QVariant &maintenance,
                       const QVariant &preparations, const QString &nom = {});
    // table: "Personnel", "Controle" or "Prevention"
    qint64 addLigne(const QString &table, qint64 calcul, qint64 poste, const QVariant &pourcentage,
                    const QString &nom = {});
    void addSelection(const QString &detailTable, qint64 ligne, qint64 type,
                      double pourcentage = 0);
    qint64 addTypePrevention(const QString &nom);

    // Number of rows of `table` matching `where` (positional values).
    int count(const QString &table, const QString &where = {}, const QVariantList &values = {});

private:
    QString m_connection;
};

} // namespace olmu::test
