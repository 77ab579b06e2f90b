#include "db/StoredColumn.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// The texts (and values) of a column read in one pass over the stored rows are those that making
// each row current and reading its value gives, whatever the columns before it hold (nulls, dates,
// decimals, long texts); columns of other types are left to the row by row reading.
TEST(StoredColumnTest, OnePassGivesTheTextsOfEachRow)
{
    TestDatabase db(false, false);
    db.exec("create table mix (id int not null auto_increment primary key, d date, valor decimal(15,2), f double,"
            " t tinyint, s smallint, m mediumint, big bigint, ubig bigint unsigned, y year, nome varchar(300),"
            " obs text, c char(3), e enum('A','B'), dt datetime, tarde time, codigo varchar(20))");
    db.exec("insert into mix (d, valor, f, t, s, m, big, ubig, y, nome, obs, c, e, dt, tarde, codigo) values"
            " ('2024-02-29', -12.5, 1.25, -128, -32768, -8388608, -9223372036854775808, 18446744073709551615, 2024,"
            "  'JOSÉ DA SILVA', repeat('ção ', 100), 'AB', 'B', '2024-01-02 03:04:05', '12:00:00', '00123'),"
            " (null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),"
            " ('1999-12-31', 0, -0.5, 127, 32767, 8388607, 9223372036854775807, 0, 1901, '', '', '', 'A', null, null, 'X'),"
            " (null, 1, null, 0, null, 1, null, 1, null, concat(repeat('A', 260), 'Z'), null, 'Ç', null, null, '01:02:03', null)");
    QSqlQuery q(db.db());
    ASSERT_TRUE(q.prepare("select * from mix order by id"));
    ASSERT_TRUE(q.exec());
    const int rows = q.size();
    ASSERT_EQ(rows, 4);
    const QSqlRecord record = q.record();
    const QStringList fast = {"id", "s", "m", "big", "ubig", "y", "nome", "obs", "c", "e", "codigo"};
    for (int column = 0; column < record.count(); ++column) {
        const QString name = record.fieldName(column);
        QVector<QString> texts;
        const bool read = readStoredColumnTexts(q, column, rows, &texts);
        EXPECT_EQ(read, fast.contains(name)) << qPrintable(name);
        if (!read)
            continue;
        for (int r = 0; r < rows; ++r) {
            ASSERT_TRUE(q.seek(r));
            EXPECT_EQ(texts.value(r), q.value(column).toString()) << qPrintable(name) << " row " << r;
        }
    }
    // Values, typed as the driver types them, for texts and the wider whole numbers.
    const QStringList typed = {"id", "m", "big", "ubig", "nome", "obs", "c", "e", "codigo"};
    for (int column = 0; column < record.count(); ++column) {
        const QString name = record.fieldName(column);
        QVector<QVariant> values;
        const bool read = readStoredColumnValues(q, column, &values);
        EXPECT_EQ(read, typed.contains(name)) << qPrintable(name);
        if (!read)
            continue;
        ASSERT_EQ(values.size(), rows);
        for (int r = 0; r < rows; ++r) {
            ASSERT_TRUE(q.seek(r));
            const QVariant expected = q.value(column);
            EXPECT_EQ(values[r].metaType(), expected.metaType()) << qPrintable(name) << " row " << r;
            EXPECT_EQ(values[r].isNull(), expected.isNull()) << qPrintable(name) << " row " << r;
            EXPECT_EQ(values[r], expected) << qPrintable(name) << " row " << r;
        }
    }
    // A row count that is not the result's is refused.
    QVector<QString> texts;
    EXPECT_FALSE(readStoredColumnTexts(q, 1, rows + 1, &texts));
}
