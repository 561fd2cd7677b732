// A table object: one SQL table seen through a cursor.
//
// Every screen bound to the same object shares its current row. The object
// has the usual states (browse, edit, insert), posts pending edits on demand,
// follows a master table (detail rows are those whose link field equals the
// master's current key), can be filtered and ordered, locates rows, and
// computes look-up display fields (suffix "_LK") that read a key as a name.
//
// Rows are loaded lazily: opening reads the columns only; the keys of the
// visible set are read at their first use (at once when something already
// follows the table), the field values by blocks as they are needed, and a
// block read for a view converts only the columns views show, so a table of
// 100 000 rows opens and scrolls without delay.
//
// Values are typed from the declared column types: INTEGER columns read as
// qint64, FLOAT/REAL/NUMERIC as double, BOOLEAN/LOGICAL as bool, DATE as
// QDate (stored as ISO text "yyyy-MM-dd"), everything else as QString.
// Every value reaches SQL as a bound parameter.
#pragma once

#include "storage/BlockCache.h"
#include "storage/SqlWriter.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace olmu {

class DataTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    enum LocateOption { NoOption = 0, CaseInsensitive = 1, Partial = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    enum FieldKind { TextField, IntegerField, FloatField, BoolField, DateField };

    DataTable(const QString &connectionName, const QString &tableName, QObject *parent = nullptr);
    ~DataTable() override;

    // ---- configuration -------------------------------------------------
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const;
    QString tableName() const { return m_table; }
    // The key column (the first column of the table); known once open.
    QString keyField() const { return m_keyField; }

    // Order of the rows; the field must be a column of the table. A text
    // column sorts in French order (storage/FrenchOrder.h). The key is
    // always added as the last sort criterion.
    void setOrderBy(const QString &field, bool descending = false);
    QString orderBy() const { return m_orderBy; }

    // A condition written by the program (never user text), with its values
    // bound in order to the "?" placeholders. Reloads when open.
    void setFilter(const QString &condition, const QVariantList &values = {});
    void clearFilter();
    QString filter() const { return m_filter; }

    // Detail of `master`: shows only the rows whose `detailField` equals the
    // master's current `masterField` (the master's key when empty). A row
    // appended here takes that value.
    void setMaster(DataTable *master, const QString &detailField, const QString &masterField = {});
    DataTable *master() const { return m_master; }

    // Look-up display field `name`: the `resultField` of the row of
    // `lookupTable` (on `lookupConnection`) whose `lookupKeyField` equals this
    // table's `keyField`. A key of 0 or less, empty or unknown reads as "".
    void addLookup(const QString &name, const QString &keyField, const QString &lookupConnection,
                   const QString &lookupTable, const QString &lookupKeyField,
                   const QString &resultField);
    // Forget the cached look-up names (after a reference list changed).
    void refreshLookups();

    // Title of a field in views (headerData); defaults to the field name.
    void setFieldTitle(const QString &field, const QString &title);
    QString fieldTitle(const QString &field) const;

    // Default values given to a row when it is appended.
    void setDefaultValue(const QString &field, const QVariant &value);

    // ---- lifecycle -----------------------------------------------------
    bool open();
    void close();
    bool isOpen() const { return m_state != Inactive; }
    // Reload the row set, keeping the current row on the same key if it is
    // still there (first row otherwise). Pending edits are posted first.
    void refresh();

    // ---- fields --------------------------------------------------------
    QStringList fieldNames() const; // stored columns, then look-up fields
    int fieldIndex(const QString &field) const; // -1 when unknown
    FieldKind fieldKind(const QString &field) const;
    // Declared width of a text column ("VARCHAR(20)" -> 20); 0 when the
    // column is not text, declares none (TEXT) or is unknown.
    int fieldWidth(const QString &field) const;

    // ---- cursor --------------------------------------------------------
    int recordCount() const; // rows of the set, the row being inserted included
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const; // -1 when there is none
    // Moves the cursor; a pending edit or insert is posted first.
    bool setCurrentRow(int row);
    bool first();
    bool last();
    bool next(); // false at the end (the cursor stays on the last row)
    bool prior();

    // Current row's values (the pending buffer while editing).
    QVariant value(const QString &field) const;
    QVariant valueAt(int row, const QString &field) const;
    QString text(const QString &field) const { return value(field).toString(); }
    qint64 integer(const QString &field) const; // null reads as 0
    double number(const QString &field) const; // null reads as 0
    bool boolean(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // Key of the current row; 0 when there is none or it is not stored yet.
    qint64 currentKey() const;
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const; // -1 when the key is not in the set

    // ---- editing -------------------------------------------------------
    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    void edit(); // Browse -> Edit on the current row (nothing on an empty set)
    // Posts what is pending, then a new row in Insert state. When the pending
    // edit cannot be written, nothing is appended: the edit stays, the
    // failure is reported (postFailed) and false is returned; until control
    // returns to the event loop, values set for the refused row are ignored.
    bool append();
    // Sets a value of the current row; enters Edit from Browse.
    // A value outside the range of an integer column is refused (false, the
    // field keeps its value, lastError() says why).
    bool setValue(const QString &field, const QVariant &value);
    // Writes the pending edit or insert. On error the pending values stay, so
    // that they can be corrected or cancelled, false is returned and
    // postFailed() gives the French message naming the file and the reason.
    bool post();
    void cancel(); // drops the pending edit or insert
    bool remove(); // deletes the current row (drops a pending insert)
    // True when the pending edit or insert changed a field (link and default
    // values of an appended row do not count).
    bool isModified() const;
    QString lastError() const { return m_lastError; }
    // A table of a file that cannot be written: nothing enters Edit or
    // Insert, nothing is deleted (false, lastError() says why).
    void setLectureSeule(bool on) { m_lectureSeule = on; }
    bool lectureSeule() const { return m_lectureSeule; }

    // ---- locate --------------------------------------------------------
    // Moves to the first row (in the current order) whose field matches.
    // Partial: the field begins with the value. Returns false and leaves the
    // cursor where it was when nothing matches.
    bool locate(const QString &field, const QVariant &value, LocateOptions options = NoOption);
    bool locateKey(qint64 key);

    // ---- model ---------------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // Columns shown by views, by field name, in order: all stored fields,
    // then the look-ups.
    QStringList visibleFields() const;
    QString fieldOfColumn(int column) const;
    int columnOfField(const QString &field) const;

    // The message of a failed post of this table.
    QString messageEchec() const;
    // A rule wrote rows of this table outside the cursor and failed: the
    // engine's reason becomes lastError() and postFailed() reports it.
    void reportWriteFailure(const QString &engineText) { failPost(engineText); }

    // Converts a value as stored by SQLite to the field's type. An integer
    // stored beyond the range of the column's type (a huge real, a text that
    // is not a whole number) reads as null: it is invalid, never wrapped.
    static QVariant fromStorage(FieldKind kind, const QVariant &stored);
    static QVariant toStorage(FieldKind kind, const QVariant &value);

signals:
    void currentRowChanged(int row); // cursor moved, or the row set was reloaded
    void stateChanged(olmu::DataTable::State state);
    void valueChanged(const QString &field); // a value of the current row changed
    void afterPost(qint64 key);
    void afterDelete();
    void reloaded();
    // A pending edit or insert could not be written.
    void postFailed(const QString &message);

private:
    struct Lookup
    {
        QString keyField, connection, table, lookupKey, result;
        mutable bool loaded = false;
        mutable QHash<qint64, QString> names;
    };

    // What a view's column shows: the stored field it reads (the key of a
    // look-up), its kind, its look-up.
    struct ShownColumn
    {
        QString field;
        int stored = -1;
        FieldKind kind = TextField;
        const Lookup *lookup = nullptr;
    };
    const QVector<ShownColumn> &shownColumns() const;
    // Values of a row for a view that shows the stored field `stored`: only
    // the columns views ask for are read and converted, unless the whole
    // row was already read.
    const QVector<QVariant> *shownRowValues(int row, int stored) const;

    void loadKeys();
    // Reads the row set now when open() left it to the first use.
    void ensureKeys() const;
    // Something besides an unread detail follows this table's cursor.
    bool isWatched() const;
    QString orderClause() const;
    void reloadKeepingKey(qint64 key);
    const QVector<QVariant> *rowValues(int row) const;
    // The cache's reader: the columns `columns` of the rows `keys`, typed.
    QVector<BlockCache::Row> readRows(const QVariantList &keys, const QVector<int> &columns) const;
    SqlWriter writer() const
    {
        return SqlWriter(m_table, m_fields, [this](const QString &name) { return quoted(name); });
    }
    QVariant storedValue(int row, int fieldIdx) const;
    QVariant lookupValue(int row, const Lookup &lk) const;
    QVariant lookupValueFor(const Lookup &lk, const QVariant &key) const;
    QString whereClause(QVariantList &binds) const;
    void setState(State s);
    void onMasterChanged();
    QVariant masterValue() const;
    void setCurrentInternal(int row);
    bool postDetails();
    bool failPost(const QString &engineText);

    QString m_connection;
    QString m_table;
    QString m_keyField;
    QStringList m_fields;
    QVector<FieldKind> m_kinds;
    QVector<int> m_widths;
    QHash<QString, int> m_fieldIndex;
    QStringList m_lookupNames;
    QHash<QString, Lookup> m_lookups;
    QHash<QString, QString> m_titles;
    QHash<QString, QVariant> m_defaults;

    QString m_orderBy;
    bool m_orderDesc = false;
    QString m_filter;
    QVariantList m_filterValues;

    QPointer<DataTable> m_master;
    QList<QPointer<DataTable>> m_details;
    bool m_appendRefused = false;
    bool m_lectureSeule = false;
    bool refusLectureSeule();
    QString m_detailField;
    QString m_masterField;
    QVariant m_lastMasterValue;

    QVector<qint64> m_keys; // row set, in order; -1 marks the row being inserted
    // The row set is read at its first use (open() reads only the columns).
    bool m_keysPending = false;
    mutable BlockCache m_cache; // rows read, full or for views
    mutable QVector<ShownColumn> m_shownColumns;
    mutable bool m_shownColumnsValid = false;
    QVector<QVariant> m_buffer; // pending values while editing or inserting
    QVector<bool> m_touched;
    int m_current = -1;
    State m_state = Inactive;
    bool m_readOnly = false;
    bool m_frenchOrder = false;
    QString m_lastError;
    // The engine of the connection (storage/Moteur.h), known once open, and
    // what it appends to order texts the French way and to ignore case.
    const class Moteur *m_moteur = nullptr;
    QString m_ordreFrancais;
    QString m_sansCasse;
    // A table or column name quoted for the engine.
    QString quoted(const QString &identifier) const;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataTable::LocateOptions)

// Posts the table's pending edit or insert; does nothing in any other state.
bool ValideSaisie(DataTable *table);

} // namespace olmu
