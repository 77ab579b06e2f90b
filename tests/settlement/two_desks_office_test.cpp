// Two copies of the program settling the same trips at once, each in its own process on its own
// connection, through the program's writes (the load benchmark's act mix, a few dozen acts): every
// write reported done is in the database afterwards, every refusal had another desk in its way,
// and the money adds up.

#include "support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

class OfficeDesks : public DatabaseSuite {};

TEST_F(OfficeDesks, TwoDesksAtOnceLoseNoWriteAndKeepTheMoneyInStep)
{
    const ConnectionParams p = database().params();
    QProcess desks;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENTORA_DB_HOST", p.host);
    env.insert("VENTORA_DB_PORT", QString::number(p.port));
    env.insert("VENTORA_DB_USER", p.user);
    env.insert("VENTORA_DB_PASSWORD", p.password);
    desks.setProcessEnvironment(env);
    // Its own database, schema only, so the money check reads nothing but the desks' work.
    desks.start(VENTORA_BENCH_DESKS, {"--desks", "2", "--acts", "24", "--no-demo"});
    ASSERT_TRUE(desks.waitForFinished(300000));
    const QString out = QString::fromUtf8(desks.readAllStandardOutput());
    const QString err = QString::fromUtf8(desks.readAllStandardError());
    EXPECT_EQ(desks.exitCode(), 0) << qPrintable(out) << qPrintable(err);

    const auto figure = [&out](const QString& label) {
        const QRegularExpressionMatch m = QRegularExpression("^" + QRegularExpression::escape(label) + ": (\\d+)",
                                                             QRegularExpression::MultilineOption).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    EXPECT_EQ(figure("lost writes"), 0) << qPrintable(err);
    EXPECT_EQ(figure("unexplained refusals"), 0) << qPrintable(err);
    EXPECT_EQ(figure("money violations"), 0) << qPrintable(err);
    // Every kind of act was played and wrote at least once.
    for (const char* kind : {"new customer", "link pad", "part payment", "kit payment", "payment on a later trip",
             "undo payment", "kit payment cancelled", "full payment", "deposit", "expense"}) {
        const QRegularExpressionMatch m = QRegularExpression("^" + QString(kind) + ": median .* acts, (\\d+) done",
                                                             QRegularExpression::MultilineOption).match(out);
        ASSERT_TRUE(m.hasMatch()) << kind << "\n" << qPrintable(out);
        EXPECT_GT(m.captured(1).toInt(), 0) << kind;
    }
}
