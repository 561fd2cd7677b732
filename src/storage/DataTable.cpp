/*
 * Presents one SQL table as an editable Qt model with a cursor, a one-row edit buffer and
 * master/detail links. open reads the column list; the ordered keys are loaded by ensureKeys at
 * first use, and row contents come through the block cache, which calls back readRows. Edits go to
 * m_buffer, with m_touched marking the columns to write, until post sends them or cancel drops
 * them. A detail listens to its master's signals and reloads when the linked value changes, while
 * postDetails writes pending details before the master's cursor moves.
 */
#include "storage/DataTable.h"

#include "storage/FrenchOrder.h"
#include "storage/GCode.h"
#include "storage/Moteur.h"
#include "storage/SqliteFile.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <cmath>
#include <optional>

namespace olmu {

namespace {


// Each test looks for a substring and the first match wins, so the order counts. "BIGINT" gives an
// integer, "NUMERIC(10,2)" a real, and a type that matches nothing, a blank one included, is text.
DataTable::FieldKind kindOfDeclaredType(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("LOGICAL")))
        return DataTable::BoolField;
    if (t.contains(QLatin1String("DATE")))
        return DataTable::DateField;
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("AUTOINC")))
        return DataTable::IntegerField;
    if (t.contains(QLatin1String("FLOAT")) || t.contains(QLatin1String("REAL"))
        || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM"))
        || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("CURRENCY"))
        || t.contains(QLatin1String("MONEY")))
        return DataTable::FloatField;
    return DataTable::TextField;
}

// "VARCHAR(20)" -> 20; 0 when the declaration gives no width.
int declaredWidth(const QString &declared)
{
    const qsizetype open = declared.indexOf(QLatin1Char('('));
    const qsizetype close = declared.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0)
        return 0;
    // The text between the brackets must be one whole number: "10,2" does not convert, so it gives
    // 0, meaning no width.
    bool ok = false;
    const int width = declared.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && width > 0 ? width : 0;
}

// A real as a 64-bit integer, or nothing when it has no such value (beyond
// the range, not a number): converting it would wrap.
std::optional<qint64> wholeNumber(double d)
{
    // The upper bound is excluded because 2 to the power 63 is one more than the largest qint64,
    // while the lower bound itself fits. The conversion then cuts the fraction: 2.7 gives 2 and
    // -2.7 gives -2.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

// Range of a column declared INTEGER (32-bit signed); the key column is not
// limited.
constexpr qint64 IntegerMin = -2147483648LL;
constexpr qint64 IntegerMax = 2147483647LL;

} // namespace

DataTable::DataTable(const QString &connectionName, const QString &tableName, QObject *parent)
    : QAbstractTableModel(parent)
    , m_connection(connectionName)
    , m_table(tableName)
    , m_cache([this](const QVariantList &keys, const QVector<int> &columns) {
        // Called on a cache miss, which needs a key in m_keys, so the columns it indexes have been
        // filled by open before then.
        return readRows(keys, columns);
    })
{ }

DataTable::~DataTable() = default;

QString DataTable::quoted(const QString &identifier) const
{
    // Until open has chosen the engine of the connection, names are quoted the SQLite way.
    return (m_moteur ? m_moteur : &moteurSqlite())->identifiant(identifier);
}

QSqlDatabase DataTable::database() const
{
    // The second argument keeps Qt from opening a closed connection here, so open can test isOpen
    // and report it.
    return QSqlDatabase::database(m_connection, false);
}

// ---- configuration ----------------------------------------------------------

void DataTable::setOrderBy(const QString &field, bool descending)
{
    if (m_orderBy == field && m_orderDesc == descending)
        return;
    m_orderBy = field;
    m_orderDesc = descending;
    // When the keys are not read yet and nobody watches, storing the order is enough: loadKeys
    // will use it at first need. Otherwise the set is read again with the cursor kept on the same
    // record.
    if (isOpen() && (!m_keysPending || isWatched()))
        reloadKeepingKey(currentKey());
}

void DataTable::setFilter(const QString &condition, const QVariantList &values)
{
    // The condition is SQL text whose "?" placeholders take the values in order. whereClause puts
    // it in brackets, so an OR inside it cannot escape the master condition joined by AND.
    m_filter = condition;
    m_filterValues = values;
    if (isOpen() && (!m_keysPending || isWatched()))
        reloadKeepingKey(currentKey());
}

void DataTable::clearFilter()
{
    setFilter(QString(), {});
}

void DataTable::setMaster(DataTable *master, const QString &detailField, const QString &masterField)
{
    // Leaving the old master takes both steps: the disconnect stops its signals from reloading
    // this table, and removal from m_details stops its postDetails from posting this one.
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(QPointer<DataTable>(this));
    }
    m_master = master;
    m_detailField = detailField;
    m_masterField = masterField;
    m_lastMasterValue = QVariant();
    if (master) {
        master->m_details.append(this);
        // The linked value can change when the master's cursor moves, when its row is posted or
        // when its set is reloaded. One action may send several of these signals; onMasterChanged
        // ignores those that leave the value as it was.
        connect(master, &DataTable::currentRowChanged, this, &DataTable::onMasterChanged);
        connect(master, &DataTable::afterPost, this, &DataTable::onMasterChanged);
        connect(master, &DataTable::reloaded, this, &DataTable::onMasterChanged);
    }
    if (isOpen())
        reloadKeepingKey(0);
}

void DataTable::addLookup(const QString &name, const QString &keyField,
                          const QString &lookupConnection, const QString &lookupTable,
                          const QString &lookupKeyField, const QString &resultField)
{
    // The cached view columns hold pointers into m_lookups and follow the column count, so they
    // must be rebuilt once the map changes.
    m_shownColumnsValid = false;
    Lookup lk;
    lk.keyField = keyField;
    lk.connection = lookupConnection;
    lk.table = lookupTable;
    lk.lookupKey = lookupKeyField;
    lk.result = resultField;
    // Redefining a look-up keeps its column position, because its name is appended only the first
    // time.
    if (!m_lookups.contains(name))
        m_lookupNames.append(name);
    m_lookups.insert(name, lk);
}

void DataTable::refreshLookups()
{
    // Marking a look-up as not loaded makes the next cell that needs it read the names again, and
    // the signal below makes views ask for their cells.
    for (auto &lk : m_lookups) {
        lk.loaded = false;
        lk.names.clear();
    }
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataTable::setFieldTitle(const QString &field, const QString &title)
{
    m_titles.insert(field, title);
    const int col = columnOfField(field);
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

QString DataTable::fieldTitle(const QString &field) const
{
    return m_titles.value(field, field);
}

void DataTable::setDefaultValue(const QString &field, const QVariant &value)
{
    m_defaults.insert(field, value);
}

// ---- lifecycle ----------------------------------------------------------------

bool DataTable::open()
{
    // Reopening starts from the closed state, so a pending edit is dropped. The order, filter,
    // master, look-ups and defaults stay set and apply to the new row set.
    close();
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        m_lastError = QStringLiteral("Connexion %1 fermée").arg(m_connection);
        return false;
    }
    const Moteur &moteur = moteurDe(db);
    m_ordreFrancais = moteur.ordreFrancais(db);
    m_frenchOrder = !m_ordreFrancais.isEmpty();
    m_sansCasse = moteur.sansCasse(db);
    m_moteur = &moteur;
    QList<ColonneDeclaree> colonnes;
    if (!moteur.colonnes(db, m_table, &colonnes, &m_lastError))
        return false;
    // The columns are gathered aside and moved to the members inside the model reset, so views do
    // not see them change halfway, and a failure before that leaves m_fields, m_kinds and m_widths
    // as they were.
    QStringList fields;
    QVector<FieldKind> kinds;
    QVector<int> widths;
    for (const ColonneDeclaree &c : std::as_const(colonnes)) {
        fields.append(c.nom);
        kinds.append(kindOfDeclaredType(c.type));
        widths.append(kinds.last() == TextField ? declaredWidth(c.type) : 0);
    }
    if (fields.isEmpty()) {
        m_lastError = QStringLiteral("Table %1 introuvable").arg(m_table);
        return false;
    }
    beginResetModel();
    // Columns asked for by views stay asked for when the table reopens.
    if (fields != m_fields)
        m_cache.forgetShownColumns();
    m_fields = fields;
    m_kinds = kinds;
    m_widths = widths;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields.at(i), i);
    // The table's first column is taken as its key. Other code relies on the key being at index 0:
    // post starts its loops at 1, and the cache files rows by the value at 0.
    m_keyField = m_fields.first();
    m_cache.setColumnCount(int(m_fields.size()));
    m_shownColumnsValid = false;
    m_state = Browse;
    for (auto &lk : m_lookups)
        lk.loaded = false;
    // The keys wait for their first use: a large table nobody looks at
    // costs nothing to open.
    m_keys.clear();
    m_cache.clear();
    m_current = -1;
    m_keysPending = true;
    // When someone watches, the keys are loaded before the reset ends, so views find the right row
    // count at once. The two signals follow after the reset, when state, keys and cursor agree.
    const bool watched = isWatched();
    if (watched)
        ensureKeys();
    endResetModel();
    emit stateChanged(m_state);
    if (watched) {
        emit reloaded();
        emit currentRowChanged(m_current);
    }
    return true;
}

bool DataTable::isWatched() const
{
    // Counts the details that have not read their rows, since those alone are no reason to load
    // this table. With two such details and one form connected, three receivers against two
    // details means watched; with the details alone, two against two means not.
    int details = 0;
    for (const QPointer<DataTable> &d : m_details) {
        if (!d)
            continue;
        if (d->isOpen() && !d->m_keysPending)
            return true; // a detail showing rows follows this cursor
        ++details;
    }
    // Each detail listens to both signals; any other listener reads rows.
    return receivers(SIGNAL(currentRowChanged(int))) > details
        || receivers(SIGNAL(reloaded())) > details;
}

void DataTable::ensureKeys() const
{
    if (!m_keysPending)
        return;
    // Loading late happens inside const getters, hence the cast. The flag drops before the load,
    // so a call that comes back here meanwhile returns at once. No signal is sent: the cursor
    // starts on row 0, or -1 for an empty set.
    auto *self = const_cast<DataTable *>(this);
    self->m_keysPending = false;
    self->loadKeys();
    self->m_current = m_keys.isEmpty() ? -1 : 0;
}

int DataTable::currentRow() const
{
    ensureKeys();
    return m_current;
}

void DataTable::close()
{
    if (m_state == Inactive)
        return;
    // A pending edit is dropped here, not posted. m_fields stays filled, which lets the next open
    // tell whether the columns changed and the cache's asked columns still apply.
    beginResetModel();
    m_keys.clear();
    m_keysPending = false;
    m_cache.clear();
    m_buffer.clear();
    m_touched.clear();
    m_current = -1;
    m_state = Inactive;
    endResetModel();
    emit stateChanged(m_state);
}

void DataTable::refresh()
{
    if (!isOpen() || (m_keysPending && !isWatched()))
        return; // rows nobody read yet: they will be read as they are then
    if (isEditing() && !post())
        return; // the pending edit stays on screen
    reloadKeepingKey(currentKey());
}

QString DataTable::whereClause(QVariantList &binds) const
{
    QStringList parts;
    if (m_master && m_fieldIndex.contains(m_detailField)) {
        // A master without a row, or whose linked value is null, gives an empty detail through
        // "0=1"; leaving the condition out would show the rows of every master.
        const QVariant mv = masterValue();
        if (mv.isNull() || !mv.isValid()) {
            parts.append(QStringLiteral("0=1"));
        } else {
            parts.append(quoted(m_detailField) + QStringLiteral("=?"));
            binds.append(mv);
        }
    }
    if (!m_filter.isEmpty()) {
        parts.append(QLatin1Char('(') + m_filter + QLatin1Char(')'));
        // Values are appended in the order of their placeholders: the master's value, then the
        // filter's. With a master value 5 and the filter "A>?" bound to 10, the list is 5, 10.
        // locate adds its own after these.
        binds.append(m_filterValues);
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void DataTable::loadKeys()
{
    m_keysPending = false;
    m_keys.clear();
    m_cache.clear();
    // Remembers the value this set was read for, so that onMasterChanged can tell a real change
    // from a repeated signal.
    m_lastMasterValue = masterValue();
    QVariantList binds;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(quoted(m_keyField), quoted(m_table));
    sql += whereClause(binds);
    sql += orderClause();
    // The key closes the ORDER BY that orderClause leaves open. It also settles ties, so rows with
    // equal order values keep the same places from one read to the next.
    sql += quoted(m_keyField);
    QString error;
    if (!storage::litEntiers(database(), sql, binds, m_keys, &error))
        m_lastError = error;
}

// " ORDER BY <order field>, " (the caller adds the key); a text column in
// French order when the connection knows the collation.
QString DataTable::orderClause() const
{
    QString sql = QStringLiteral(" ORDER BY ");
    // An order field that is not a stored column, such as a look-up or a blank name, is passed
    // over and the rows come in key order.
    const int i = m_fieldIndex.value(m_orderBy, -1);
    if (i >= 0) {
        sql += quoted(m_orderBy);
        if (m_kinds.at(i) == TextField && m_frenchOrder)
            sql += m_ordreFrancais;
        sql += m_orderDesc ? QStringLiteral(" DESC, ") : QStringLiteral(", ");
    }
    return sql;
}

void DataTable::reloadKeepingKey(qint64 key)
{
    if (!isOpen())
        return;
    if (isEditing() && !post())
        return; // the pending edit stays on screen
    beginResetModel();
    loadKeys();
    // A key of 0, or one that is not in the new set, puts the cursor on the first row. If key 42
    // was filtered out of a set that still has rows, the cursor goes to row 0; in an empty set it
    // becomes -1.
    int row = key > 0 ? int(m_keys.indexOf(key)) : -1;
    if (row < 0)
        row = m_keys.isEmpty() ? -1 : 0;
    m_current = row;
    endResetModel();
    // Sent after the reset and even when the row number is unchanged, because row 0 may now be
    // another record.
    emit reloaded();
    emit currentRowChanged(m_current);
}

QVariant DataTable::masterValue() const
{
    // Asking for the master's current row loads the master's keys if they still wait, so reading a
    // detail pulls in the chain of masters above it.
    if (!m_master || !m_master->isOpen() || m_master->currentRow() < 0)
        return QVariant();
    // A blank master field means the master's key. A master row being inserted has no key yet, so
    // its value is then null and whereClause gives an empty detail.
    const QString masterField = m_masterField.isEmpty() ? m_master->keyField() : m_masterField;
    return m_master->value(masterField);
}

void DataTable::onMasterChanged()
{
    if (!isOpen() || (m_keysPending && !isWatched()))
        return; // the master's value is taken when the rows are read
    const QVariant mv = masterValue();
    if (mv == m_lastMasterValue && mv.isNull() == m_lastMasterValue.isNull())
        return;
    // The old record belonged to the former master value, so no key is kept and the cursor starts
    // on the first row.
    reloadKeepingKey(0);
}

// ---- fields -------------------------------------------------------------------

QStringList DataTable::fieldNames() const
{
    return m_fields + m_lookupNames;
}

int DataTable::fieldIndex(const QString &field) const
{
    auto it = m_fieldIndex.constFind(field);
    if (it != m_fieldIndex.constEnd())
        return it.value();
    const int l = int(m_lookupNames.indexOf(field));
    // Look-up columns are numbered after the stored ones: with 10 stored columns, the second
    // look-up is column 11. fieldOfColumn makes the same split in the other direction.
    return l < 0 ? -1 : int(m_fields.size()) + l;
}

DataTable::FieldKind DataTable::fieldKind(const QString &field) const
{
    auto it = m_fieldIndex.constFind(field);
    if (it != m_fieldIndex.constEnd())
        return m_kinds.at(it.value());
    return TextField;
}

int DataTable::fieldWidth(const QString &field) const
{
    const int i = m_fieldIndex.value(field, -1);
    return i >= 0 && i < m_widths.size() ? m_widths.at(i) : 0;
}

// ---- values -------------------------------------------------------------------

QVariant DataTable::fromStorage(FieldKind kind, const QVariant &stored)
{
    // Gives a stored value the type of its column's kind. For numbers and dates, content that
    // cannot be read becomes null rather than 0 or some default date, so callers can tell it from
    // a real value.
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (kind) {
    case IntegerField: {
        bool ok = false;
        const qint64 v = stored.toLongLong(&ok);
        if (ok)
            return v;
        // Whole numbers stored as text with a fraction end up here: "12.5" gives 12, while "abc"
        // or a real beyond 64 bits gives null.
        const double d = stored.toDouble(&ok);
        const std::optional<qint64> whole = ok ? wholeNumber(d) : std::nullopt;
        return whole ? QVariant(*whole) : QVariant();
    }
    case FloatField: {
        bool ok = false;
        const double d = stored.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case BoolField: {
        const QString s = stored.toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false") || s.isEmpty())
            return false;
        // Other text is judged by its number: "1" is true, "0" is false, and a word that is no
        // number counts as 0, hence false.
        return stored.toDouble() != 0.0;
    }
    case DateField: {
        if (stored.typeId() == QMetaType::QDate)
            return stored.toDate();
        // Ten characters hold an ISO date, so a time stored after it is ignored.
        const QString s = stored.toString();
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TextField:
        return stored.toString();
    }
    return stored;
}

QVariant DataTable::toStorage(FieldKind kind, const QVariant &value)
{
    // Turns a typed or program-given value into what is written: blank text becomes null for
    // numbers and dates, booleans become 1 or 0, and dates become ISO text. append and setValue
    // pass its result back through fromStorage, so the buffer holds values in the same form as
    // rows read from the table.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (kind) {
    case IntegerField: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        // Reals have their fraction cut, so 3.9 gives 3 and -3.9 gives -3. One outside the 64-bit
        // range, or not a number, gives null instead of a wrapped value.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const std::optional<qint64> whole = wholeNumber(value.toDouble());
            return whole ? QVariant(*whole) : QVariant();
        }
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (ok)
            return v;
        // Text that is not a plain whole number gets a second chance as a real read by lireNombre,
        // whose fraction is then cut.
        const double d = lireNombre(value.toString(), &ok);
        const std::optional<qint64> whole = ok ? wholeNumber(d) : std::nullopt;
        return whole ? QVariant(*whole) : QVariant();
    }
    case FloatField: {
        if (value.typeId() == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            bool ok = false;
            const double d = lireNombre(value.toString(), &ok);
            return ok ? QVariant(d) : QVariant();
        }
        return value.toDouble();
    }
    case BoolField:
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            return (s == QLatin1String("true") || s == QLatin1String("1")) ? 1 : 0;
        }
        return value.toBool() ? 1 : 0;
    case DateField: {
        QDate d = value.typeId() == QMetaType::QDate
            ? value.toDate()
            : QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case TextField:
        return value.toString();
    }
    return value;
}

// Fills rows as wide as the table from a query that selects only some columns. Result column c
// goes to table column columns[c]: for columns 0 and 4, the second result lands at index 4 and the
// others stay null. A failed query gives no rows, which the cache reports as rows not found.
QVector<BlockCache::Row> DataTable::readRows(const QVariantList &keys,
                                             const QVector<int> &columns) const
{
    QVector<BlockCache::Row> rows;
    const QVector<int> &read = columns;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!SqlWriter::exec(q, writer().select(read, keys)))
        return rows;
    while (q.next()) {
        QVector<QVariant> values(m_fields.size());
        for (int c = 0; c < read.size(); ++c) {
            const int i = read.at(c);
            values[i] = fromStorage(m_kinds.at(i), q.value(c));
            if (i > 0 && m_kinds.at(i) == IntegerField && !values.at(i).isNull()) {
                const qint64 v = values.at(i).toLongLong();
                if (v < IntegerMin || v > IntegerMax)
                    values[i] = QVariant(); // beyond the column's range: invalid
            }
        }
        rows.append(values);
    }
    return rows;
}

const QVector<QVariant> *DataTable::shownRowValues(int row, int stored) const
{
    if (row < 0 || row >= m_keys.size())
        return nullptr;
    // The row being edited is shown from the buffer, so views display values not written yet. It
    // also serves the row being inserted, whose key of -1 the cache does not read.
    if (row == m_current && isEditing())
        return &m_buffer;
    return m_cache.shownRow(m_keys, row, stored);
}

const QVector<DataTable::ShownColumn> &DataTable::shownColumns() const
{
    // Works out once, for each view column, its field, kind and stored index, so that data need
    // not search names for each cell. open and addLookup make it stale. A look-up column takes the
    // index of its key field, since that is what must be read from the row.
    if (!m_shownColumnsValid) {
        m_shownColumns.clear();
        const int count = columnCount();
        for (int column = 0; column < count; ++column) {
            ShownColumn c;
            c.field = fieldOfColumn(column);
            auto lk = m_lookups.constFind(c.field);
            if (lk != m_lookups.constEnd()) {
                c.lookup = &lk.value();
                c.kind = TextField;
                c.stored = m_fieldIndex.value(lk->keyField, -1);
            } else {
                c.stored = m_fieldIndex.value(c.field, -1);
                c.kind = c.stored < 0 ? TextField : m_kinds.at(c.stored);
            }
            m_shownColumns.append(c);
        }
        m_shownColumnsValid = true;
    }
    return m_shownColumns;
}

const QVector<QVariant> *DataTable::rowValues(int row) const
{
    ensureKeys();
    if (row < 0 || row >= m_keys.size())
        return nullptr;
    if (row == m_current && isEditing())
        return &m_buffer;
    // Reads the full row, unlike shownRowValues, because edit copies each column into the buffer.
    // The pointer must be used at once: the next cache read or a change of the buffer can end its
    // life.
    return m_cache.row(m_keys, row);
}

QVariant DataTable::storedValue(int row, int fieldIdx) const
{
    const QVector<QVariant> *values = rowValues(row);
    if (!values || fieldIdx < 0 || fieldIdx >= values->size())
        return QVariant();
    return values->at(fieldIdx);
}

QVariant DataTable::lookupValueFor(const Lookup &lk, const QVariant &key) const
{
    if (!key.isValid() || key.isNull())
        return QString();
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok || k <= 0)
        return QString();
    // The whole look-up table is read at the first cell that needs it, then answers from memory.
    // It is marked loaded even when the query fails, so a missing table costs one attempt and not
    // one per cell, until refreshLookups or open resets it.
    if (!lk.loaded) {
        lk.names.clear();
        QSqlQuery q(QSqlDatabase::database(lk.connection, false));
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                       .arg(quoted(lk.lookupKey), quoted(lk.result), quoted(lk.table)))) {
            while (q.next())
                lk.names.insert(q.value(0).toLongLong(), q.value(1).toString());
        }
        lk.loaded = true;
    }
    return lk.names.value(k);
}

QVariant DataTable::lookupValue(int row, const Lookup &lk) const
{
    const int idx = m_fieldIndex.value(lk.keyField, -1);
    if (idx < 0)
        return QString();
    return lookupValueFor(lk, storedValue(row, idx));
}

QVariant DataTable::valueAt(int row, const QString &field) const
{
    // A look-up hides a stored column of the same name, here as in shownColumns.
    auto lk = m_lookups.constFind(field);
    if (lk != m_lookups.constEnd())
        return lookupValue(row, lk.value());
    return storedValue(row, m_fieldIndex.value(field, -1));
}

QVariant DataTable::value(const QString &field) const
{
    ensureKeys();
    return valueAt(m_current, field);
}

qint64 DataTable::integer(const QString &field) const
{
    const QVariant v = value(field);
    // The value passes through a double: null reads as 0, a fraction is cut, and whole numbers are
    // exact up to 2 to the power 53.
    return v.isNull() ? 0 : qint64(v.toDouble());
}

double DataTable::number(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool DataTable::boolean(const QString &field) const
{
    return value(field).toBool();
}

qint64 DataTable::currentKey() const
{
    ensureKeys();
    return keyAt(m_current);
}

qint64 DataTable::keyAt(int row) const
{
    ensureKeys();
    if (row < 0 || row >= m_keys.size())
        return 0;
    const qint64 k = m_keys.at(row);
    // The row being inserted holds -1 in m_keys; it reads as 0, the same answer as for no row.
    return k < 0 ? 0 : k;
}

int DataTable::rowOfKey(qint64 key) const
{
    ensureKeys();
    return key <= 0 ? -1 : int(m_keys.indexOf(key));
}

// ---- cursor -------------------------------------------------------------------

int DataTable::recordCount() const
{
    ensureKeys();
    return int(m_keys.size());
}

void DataTable::setCurrentInternal(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

bool DataTable::setCurrentRow(int row)
{
    ensureKeys();
    if (!isOpen() || row < 0 || row >= m_keys.size())
        return false;
    // Asking for the row already current posts nothing, so an edit under way stays open.
    if (row == m_current)
        return true;
    // The details of the row being left are written first: a detail that
    // cannot be written keeps the cursor where it is.
    if (!postDetails())
        return false;
    if (isEditing()) {
        // The wanted record is noted by key before posting, because a post can move rows. If the
        // cursor goes to row 5, key 80, and the posted edit changes the order, key 80 may now be
        // at row 4 and the cursor goes there. If it has left the set, the move fails.
        const qint64 keyBefore = m_keys.value(row, 0);
        if (!post())
            return false;
        // Posting may reload the row set: find the wanted row again.
        if (keyBefore > 0)
            row = int(m_keys.indexOf(keyBefore));
        if (row < 0 || row >= m_keys.size())
            return false;
    }
    setCurrentInternal(row);
    return true;
}

bool DataTable::first()
{
    return setCurrentRow(0);
}
bool DataTable::last()
{
    return setCurrentRow(recordCount() - 1);
}
bool DataTable::next()
{
    ensureKeys();
    if (m_current + 1 >= recordCount())
        return false;
    return setCurrentRow(m_current + 1);
}
bool DataTable::prior()
{
    ensureKeys();
    if (m_current <= 0)
        return false;
    return setCurrentRow(m_current - 1);
}

// ---- editing ------------------------------------------------------------------

void DataTable::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// True means the change is refused, with the reason in m_lastError. Callers test it last in their
// conditions, so the message is set only when nothing else already stopped the change.
bool DataTable::refusLectureSeule()
{
    if (!m_lectureSeule)
        return false;
    m_lastError = QStringLiteral("Le fichier « %1 » est ouvert en lecture seule : il ne peut pas "
                                 "être modifié.")
                      .arg(QDir::toNativeSeparators(database().databaseName()));
    return true;
}

void DataTable::edit()
{
    ensureKeys();
    if (m_state != Browse || m_current < 0 || refusLectureSeule())
        return;
    // The buffer starts as a full copy of the row, or as nulls if the row cannot be read. No
    // column is touched yet, so a post without any setValue writes nothing.
    const QVector<QVariant> *values = rowValues(m_current);
    m_buffer = values ? *values : QVector<QVariant>(m_fields.size());
    m_touched = QVector<bool>(m_fields.size(), false);
    setState(Edit);
}

bool DataTable::append()
{
    ensureKeys();
    if (!isOpen() || refusLectureSeule())
        return false;
    if (isEditing() && !post()) {
        // The pending edit stays; the new row is refused.
        if (!m_appendRefused) {
            // Callers usually set values right after append. The flag makes setValue refuse them
            // until control returns to the event loop, where the timer clears it.
            m_appendRefused = true;
            QTimer::singleShot(0, this, [this] { m_appendRefused = false; });
        }
        return false;
    }
    m_buffer = QVector<QVariant>(m_fields.size());
    m_touched = QVector<bool>(m_fields.size(), false);
    // Defaults are marked touched so that the insertion writes them even when they are null.
    for (auto it = m_defaults.constBegin(); it != m_defaults.constEnd(); ++it) {
        const int i = m_fieldIndex.value(it.key(), -1);
        if (i >= 0) {
            m_buffer[i] = fromStorage(m_kinds.at(i), toStorage(m_kinds.at(i), it.value()));
            m_touched[i] = true;
        }
    }
    // Comes after the defaults so that the link to the master wins over a default given for the
    // same field.
    if (m_master && m_fieldIndex.contains(m_detailField)) {
        const QString masterField = m_masterField.isEmpty() ? m_master->keyField() : m_masterField;
        const int i = m_fieldIndex.value(m_detailField);
        m_buffer[i] = fromStorage(m_kinds.at(i), m_master->value(masterField));
        m_touched[i] = true;
    }
    const int row = int(m_keys.size());
    beginInsertRows(QModelIndex(), row, row);
    // The key of -1 holds the place of the new row, last in the set. The cache does not read it,
    // and cancel relies on its being last.
    m_keys.append(-1);
    endInsertRows();
    // State and cursor are both assigned before either signal goes out, so a listener finds them
    // in agreement.
    m_state = Insert;
    m_current = row;
    emit stateChanged(m_state);
    emit currentRowChanged(row);
    return true;
}

bool DataTable::setValue(const QString &field, const QVariant &value)
{
    ensureKeys();
    if (!isOpen() || m_current < 0 || m_lookups.contains(field) || refusLectureSeule())
        return false;
    // The row of a refused append is not there: what was meant for it must
    // not land in the pending edit of another row.
    if (m_appendRefused)
        return false;
    const int i = m_fieldIndex.value(field, -1);
    if (i < 0)
        return false;
    const QVariant v = fromStorage(m_kinds.at(i), toStorage(m_kinds.at(i), value));
    if (m_kinds.at(i) == IntegerField && i > 0) {
        // Tells an unreadable value from a wish to clear the field. Both convert to null, but
        // "abc" was given and is refused with a message, while blank text or a null empties the
        // column.
        const bool given = value.isValid() && !value.isNull()
            && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
        if (given && v.isNull()) {
            m_lastError = QStringLiteral("Valeur non valide pour %1 : %2")
                              .arg(field, value.toString());
            return false;
        }
        // A value such as 3000000000 fits 64 bits but not a 32-bit column. readRows would turn it
        // into null when reading it back, so it is refused here.
        if (!v.isNull() && (v.toLongLong() < IntegerMin || v.toLongLong() > IntegerMax)) {
            m_lastError = QStringLiteral("Valeur hors limites pour %1 (de %2 à %3) : %4")
                              .arg(field)
                              .arg(IntegerMin)
                              .arg(IntegerMax)
                              .arg(value.toString());
            return false;
        }
    }
    // The edit opens after the checks, so a refused value does not leave the table in the edit
    // state.
    if (m_state == Browse)
        edit();
    // Being null counts apart from the value itself. An equal value sends no signal, yet the
    // column is marked touched and post will write it.
    const bool changed = m_buffer[i] != v || m_buffer[i].isNull() != v.isNull();
    m_buffer[i] = v;
    m_touched[i] = true;
    if (changed) {
        const int col = columnOfField(field);
        if (col >= 0)
            emit dataChanged(index(m_current, col), index(m_current, col));
        // Look-up columns that read this field change too.
        for (auto it = m_lookups.constBegin(); it != m_lookups.constEnd(); ++it) {
            if (it.value().keyField == field) {
                const int lc = columnOfField(it.key());
                if (lc >= 0)
                    emit dataChanged(index(m_current, lc), index(m_current, lc));
                emit valueChanged(it.key());
            }
        }
        emit valueChanged(field);
    }
    return true;
}

QString DataTable::messageEchec() const
{
    return QStringLiteral("Les modifications de la table %1 n'ont pas pu être enregistrées "
                          "dans le fichier « %2 » :\n%3\n\nCorrigez la saisie ou annulez-la.")
        .arg(m_table, QDir::toNativeSeparators(database().databaseName()), m_lastError);
}

bool DataTable::failPost(const QString &engineText)
{
    // The text is stored first because messageEchec quotes m_lastError. State and buffer are left
    // alone, so the user can correct the entry or cancel it; the false result is for post to
    // return directly.
    m_lastError = engineText;
    emit postFailed(messageEchec());
    return false;
}

bool DataTable::postDetails()
{
    // Works from the bottom up: the details of a detail are written before the detail itself. The
    // first failure stops the walk, and what was written before it stays written.
    for (const QPointer<DataTable> &detail : std::as_const(m_details)) {
        if (detail && detail->isOpen() && (!detail->postDetails() || !ValideSaisie(detail)))
            return false;
    }
    return true;
}

bool DataTable::post()
{
    ensureKeys();
    if (!isEditing())
        return true;
    QSqlQuery q(database());
    if (m_state == Edit) {
        QVector<SqlWriter::Column> sets;
        // Set when the touched columns include the order field or the master link, since the row
        // may then change place or leave the set.
        bool reorder = false;
        for (int i = 1; i < m_fields.size(); ++i) {
            if (!m_touched.at(i))
                continue;
            sets.append({i, toStorage(m_kinds.at(i), m_buffer.at(i))});
            if (m_fields.at(i) == m_orderBy || m_fields.at(i) == m_detailField)
                reorder = true;
        }
        const qint64 key = m_keys.value(m_current, 0);
        if (!sets.isEmpty()) {
            if (!SqlWriter::exec(q, writer().update(key, sets)))
                return failPost(q.lastError().text());
        }
        // Dropping the cached copy makes the next read take the row as the table now holds it.
        m_cache.forget(key);
        m_buffer.clear();
        m_touched.clear();
        // Browse must be set before the reload below, because reloadKeepingKey posts a table that
        // is still editing and would come back here.
        setState(Browse);
        // With a filter, a change to any column may take the row out of the set, so it is read
        // again whatever was touched. Otherwise repainting the one row is enough.
        if (reorder || !m_filter.isEmpty()) {
            reloadKeepingKey(key);
        } else if (m_current >= 0) {
            emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
        }
        emit afterPost(key);
        return true;
    }

    // Insert
    QVector<SqlWriter::Column> values;
    for (int i = 1; i < m_fields.size(); ++i) {
        // Columns nobody filled are left out of the statement, so the database applies its own
        // defaults; a null that was set on purpose is written.
        if (!m_touched.at(i) && m_buffer.at(i).isNull())
            continue;
        values.append({i, toStorage(m_kinds.at(i), m_buffer.at(i))});
    }
    SqlStatement insertion = writer().insert(values);
    insertion.sql += m_moteur->suiteInsertion(m_keyField);
    if (!SqlWriter::exec(q, insertion))
        return failPost(q.lastError().text());
    // The new key is taken from the query that ran the insertion, so nothing else may be run on q
    // in between.
    const qint64 key = m_moteur->cleInseree(q);
    m_buffer.clear();
    m_touched.clear();
    // The insert state ends before the keys are replaced: while it lasts, the current row is read
    // from the buffer, which has just been emptied.
    m_state = Browse;
    emit stateChanged(m_state);
    beginResetModel();
    loadKeys();
    // The new row gets its ordered place from the reload. If the filter leaves it out, the cursor
    // goes to the last row, or to -1 in an empty set.
    int row = int(m_keys.indexOf(key));
    if (row < 0)
        row = m_keys.isEmpty() ? -1 : int(m_keys.size()) - 1;
    m_current = row;
    endResetModel();
    emit reloaded();
    emit currentRowChanged(m_current);
    emit afterPost(key);
    return true;
}

void DataTable::cancel()
{
    ensureKeys();
    if (m_state == Edit) {
        // Nothing was written, so dropping the buffer brings the stored values back on screen.
        // currentRowChanged is sent although the row is the same, so that forms following the
        // cursor read them again.
        m_buffer.clear();
        m_touched.clear();
        setState(Browse);
        if (m_current >= 0)
            emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
        emit currentRowChanged(m_current);
    } else if (m_state == Insert) {
        // Leave the insert state before the row goes, so that a view moving
        // its cursor meanwhile cannot post the row being dropped.
        const int row = int(m_keys.size()) - 1;
        m_buffer.clear();
        m_touched.clear();
        m_state = Browse;
        beginRemoveRows(QModelIndex(), row, row);
        m_keys.removeLast();
        // The cursor goes to the last remaining row, not to the one that was current before
        // append.
        m_current = m_keys.isEmpty() ? -1 : int(m_keys.size()) - 1;
        endRemoveRows();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    }
}

bool DataTable::remove()
{
    ensureKeys();
    // A row being inserted is not in the table yet, so removing it is just a cancel, without SQL.
    if (m_state == Insert) {
        cancel();
        return true;
    }
    if (m_current < 0 || refusLectureSeule())
        return false;
    // Values typed in the row are dropped instead of posted, since the row itself is going.
    if (m_state == Edit) {
        m_buffer.clear();
        m_touched.clear();
        setState(Browse);
    }
    const qint64 key = m_keys.at(m_current);
    QSqlQuery q(database());
    if (!SqlWriter::exec(q, writer().remove(key))) {
        m_lastError = q.lastError().text();
        return false;
    }
    const int row = m_current;
    beginRemoveRows(QModelIndex(), row, row);
    m_keys.removeAt(row);
    m_cache.forget(key);
    // The cursor keeps its number and so lands on the following record: deleting row 2 of 5 leaves
    // it on 2, while deleting row 4, the last, moves it to 3. Listeners are told in both cases
    // because the record differs.
    m_current = m_keys.isEmpty() ? -1 : qMin(row, int(m_keys.size()) - 1);
    endRemoveRows();
    emit afterDelete();
    emit currentRowChanged(m_current);
    return true;
}

bool DataTable::isModified() const
{
    ensureKeys();
    for (int i = 0; i < m_touched.size(); ++i) {
        if (!m_touched.at(i))
            continue;
        const QString &f = m_fields.at(i);
        // The master link and the fields with defaults are filled by append, so a new row holding
        // nothing else is not modified. A change made to these fields alone does not count either.
        if (f == m_detailField || m_defaults.contains(f))
            continue;
        return true;
    }
    return false;
}

// ---- locate -------------------------------------------------------------------

bool DataTable::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    if (!isOpen() || !m_fieldIndex.contains(field))
        return false;
    ensureKeys();
    const FieldKind kind = fieldKind(field);
    QVariantList binds;
    // The search keeps the master link and the filter, so it finds only rows of the current set.
    // It runs on the stored table, so values of an edit not yet posted are not seen.
    QString where = whereClause(binds);
    QString cond;
    const bool nocase = options.testFlag(CaseInsensitive);
    if (options.testFlag(Partial)) {
        const QString text = value.toString();
        if (text.isEmpty())
            return false;
        // Compares the start of the field: "Du" binds the length 2, then "Du". Blank text is
        // refused above because it would match the start of any text.
        cond = QStringLiteral("substr(%1,1,?)=?").arg(quoted(field));
        binds.append(text.size());
        binds.append(text);
    } else {
        const QVariant stored = toStorage(kind, value);
        // A null, or a value the column's kind cannot hold, finds nothing, as "=" does not match
        // null in SQL.
        if (stored.isNull())
            return false;
        cond = quoted(field) + QStringLiteral("=?");
        binds.append(stored);
    }
    // Case is ignored the French way ("é" matches "É") where the connection
    // knows the collation.
    if (nocase)
        cond += m_sansCasse;
    where = where.isEmpty() ? QStringLiteral(" WHERE ") + cond
                            : where + QStringLiteral(" AND ") + cond;
    QString sql
        = QStringLiteral("SELECT %1 FROM %2").arg(quoted(m_keyField), quoted(m_table)) + where;
    // The same order as loadKeys, so that LIMIT 1 gives the first match as the rows are shown.
    sql += orderClause();
    sql += quoted(m_keyField) + QStringLiteral(" LIMIT 1");
    QSqlQuery q(database());
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return false;
    // The move goes through setCurrentRow, so a pending edit is posted first and its failure makes
    // locate return false.
    return locateKey(q.value(0).toLongLong());
}

bool DataTable::locateKey(qint64 key)
{
    ensureKeys();
    const int row = rowOfKey(key);
    if (row < 0)
        return false;
    return setCurrentRow(row);
}

// ---- model --------------------------------------------------------------------

QStringList DataTable::visibleFields() const
{
    return fieldNames();
}

QString DataTable::fieldOfColumn(int column) const
{
    if (column < 0)
        return QString();
    if (column < m_fields.size())
        return m_fields.at(column);
    return m_lookupNames.value(column - m_fields.size());
}

int DataTable::columnOfField(const QString &field) const
{
    return int(visibleFields().indexOf(field));
}

int DataTable::rowCount(const QModelIndex &parent) const
{
    // A view asking for the row count is enough to load waiting keys. Cells have no children, so a
    // valid parent gives 0.
    ensureKeys();
    return parent.isValid() ? 0 : int(m_keys.size());
}

int DataTable::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_fields.size() + m_lookupNames.size());
}

QVariant DataTable::data(const QModelIndex &index, int role) const
{
    ensureKeys();
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    const QVector<ShownColumn> &columns = shownColumns();
    if (index.column() < 0 || index.column() >= columns.size())
        return QVariant();
    const ShownColumn &column = columns.at(index.column());
    if (column.field.isEmpty())
        return QVariant();
    const FieldKind kind = column.kind;
    // Called just by the roles that need the value, so asking for an alignment reads no row. For a
    // look-up column the stored value is the key, which is replaced by its name.
    auto shownValue = [&]() -> QVariant {
        const QVector<QVariant> *values = shownRowValues(index.row(), column.stored);
        const QVariant stored = values && column.stored >= 0 && column.stored < values->size()
            ? values->at(column.stored)
            : QVariant();
        return column.lookup ? lookupValueFor(*column.lookup, stored) : stored;
    };
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = shownValue();
        if (v.isNull())
            return QString();
        switch (kind) {
        case BoolField:
            // A boolean shows no text; its state is drawn as a check box through CheckStateRole.
            return QVariant();
        case DateField:
            return formatDate(v.toDate());
        case FloatField:
            return formatCourt(v.toDouble());
        default:
            return v.toString();
        }
    }
    case Qt::EditRole:
        return shownValue();
    case Qt::CheckStateRole:
        if (kind == BoolField)
            return shownValue().toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (kind == IntegerField || kind == FloatField)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool DataTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ensureKeys();
    if (m_readOnly || !index.isValid() || index.row() >= m_keys.size())
        return false;
    const QString field = fieldOfColumn(index.column());
    if (field.isEmpty() || m_lookups.contains(field) || field == m_keyField)
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (fieldKind(field) != BoolField)
            return false;
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    // Values go to the current row, so the cursor moves to the edited cell's row first. That posts
    // an edit pending elsewhere, and if it cannot be posted the new value is refused.
    if (index.row() != m_current && !setCurrentRow(index.row()))
        return false;
    setValue(field, v);
    return true;
}

QVariant DataTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return fieldTitle(fieldOfColumn(section));
}

Qt::ItemFlags DataTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const QString field = fieldOfColumn(index.column());
    // Same conditions as in setData, so views do not offer an editor for a cell that would refuse
    // it. Booleans are checkable but not editable, which keeps a text editor from opening on them.
    if (!m_readOnly && !m_lookups.contains(field) && field != m_keyField) {
        if (fieldKind(field) == BoolField)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// -------------------------------------------------------------------------------

bool ValideSaisie(DataTable *table)
{
    // A null table, or one with no edit under way, has nothing to write and counts as success, so
    // callers may go on without testing first.
    if (!table || !table->isEditing())
        return true;
    return table->post();
}

} // namespace olmu
