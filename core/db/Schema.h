#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vespo {

enum class ColumnType
{
    Text,
    Memo,
    Double,
    DateTime,
    Integer
};

// The schema versions an installation has gone through, oldest first. A column or
// table carries the version in which it arrived; older databases lack the later ones.
enum class SchemaStage
{
    Base,  // the first release
    Store, // settings store and the first six receipt columns
    Fxd,   // DIA_ANOMALIA and DTRIS
    Ar4,   // deadline, reasons, notes, account amounts, merged-response work table
    Current = Ar4,
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0; // text only
    SchemaStage since = SchemaStage::Base;
    // A memo column that was text(oldWidth) before this stage widened it.
    SchemaStage widened = SchemaStage::Base;
    int oldWidth = 0;

    // The column as a database of that stage holds it.
    Column asOf(SchemaStage stage) const;
};

struct Table
{
    QString name;
    QList<Column> columns;
    SchemaStage since = SchemaStage::Base;
    QList<QStringList> indexes; // column lists of non-unique indexes on a fresh database

    const Column* column(const QString& columnName) const;
    // The names of every column, in their stored order.
    QStringList columnNames() const;
    // The position of a column in the stored order, -1 when the table has none of that name.
    int columnIndex(const QString& columnName) const;
    QList<Column> columnsUpTo(SchemaStage stage) const;
};

// The one declaration of every table and column, in their stored order.
class Schema
{
  public:
    static const QList<Table>& tables();
    static const Table& table(const QString& name);
    // The table of that name, nullptr when the schema has none.
    static const Table* find(const QString& name);
    // The indexes of A_DATIGENERALI that the request lists read through.
    static QList<QStringList> listIndexes();

    // Tables that hold a request and its answer, in backup order.
    static QStringList requestTables();

    // Code tables made of COD and DES.
    static QStringList codeTables();
};

} // namespace vespo
