// A full disk under the real engine: the outbox file may not grow (SQLite's
// page limit stands for the disk), the record sheet says it couldn't save,
// what was already queued stays exactly once, and once space returns the
// same Save goes through.
#include "clinical_typing.h"

#include "core/clinical/clinical_fixture.h"
#include "core/clinical/engine_stack.h"
#include "core/db/sqlite_error.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "features/clinical/presentation/widgets/clinical_record_sheet.h"

#include <QApplication>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace orv {
namespace {

using namespace clinical::test;

// Fills the outbox database of a real engine stack until SQLite refuses a write, then drives the
// record sheet through that refusal and through a save once space is back. The fixture points the
// sheet's record callback at the engine, so a reading typed in the form takes the whole path into
// the outbox. Uploads are held while the test runs, which lets row counts and idempotency keys
// show what was kept. A sheet's task has to finish before its window goes, so an open sheet is
// dismissed and the event loop run first.
constexpr qint64 kClinic = 3;
constexpr qint64 kClinicalFullDiskPatient = 40;

class FullDiskTest : public StoreFixture {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        // Uploads never come back: every row stays where the test can count it.
        http.hold();
        stack.data.startDraining(1);
    }
    void TearDown() override
    {
        Motion::setEnabled(true);
        if (window) {
            if (auto* modal = ResponsiveModal::current(window.get()))
                modal->dismiss();
        }
        // The sheet's coroutine ends in later turns of the event loop. The limit of 50 turns keeps
        // a task that doesn't end from hanging the teardown.
        for (int i = 0; i < 50 && task && !task->isReady(); ++i)
            QApplication::processEvents();
        task.reset();
        window.reset();
        if (auto* card = AppSnackbar::current())
            delete card;
        http.release();
        settle(stack.outboxDb->db());
    }

    void limitGrowth(int pages) { StoreFixture::limitGrowth(stack.outboxDb->db(), pages); }

    // Reads the queue through the same watch stream the engine offers: subscribe, let the database
    // work finish, and take the newest list delivered. If nothing arrived, the expectation fails
    // and an empty list comes back, so the caller doesn't read the back of an empty container.
    QList<clinical::OutboxEntry> rows()
    {
        auto watch = record(stack.outbox.watchForPatient(kClinic, kClinicalFullDiskPatient));
        settle(stack.outboxDb->db());
        QCoreApplication::processEvents();
        EXPECT_FALSE(watch->values.empty());
        return watch->values.empty() ? QList<clinical::OutboxEntry>{} : watch->values.back();
    }

    ClinicalRecordSheetBody* openSheet(const QLocale& locale)
    {
        window = std::make_unique<QWidget>();
        window->setLocale(locale);
        window->resize(800, 760);
        window->show();
        ClinicalRecordSheet::Options o;
        o.stages = {test::demoStage("anthropometry", {QStringLiteral("weight_v1")})};
        o.stagesStream = stagesFeed.stream();
        o.sending = sendingFeed.stream();
        o.clock = &time;
        // The engine's task is handed straight to the sheet, so an SqliteError from a full file
        // reaches the sheet's own error handling.
        o.record = [this](QString id, int version, Json value) {
            return stack.data.record(kClinic, kClinicalFullDiskPatient, std::move(id), version, std::move(value));
        };
        task.emplace(ClinicalRecordSheet::show(window.get(), std::move(o)));
        QApplication::processEvents();
        return window->findChild<ClinicalRecordSheetBody*>();
    }

    // Presses Save and waits for the sheet's answer.
    QString save(ClinicalRecordSheetBody* sheet)
    {
        // A card left from an earlier save would satisfy the wait below at once and return the old
        // message.
        if (auto* card = AppSnackbar::current())
            delete card;
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton, {}, sheet->saveButton()->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([] { return AppSnackbar::current() != nullptr; }, 5000));
        return AppSnackbar::current() ? AppSnackbar::current()->message() : QString();
    }

    orv::test::VirtualTime time{QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC)};
    ScriptedHttp http;
    // Built from http and time, so it has to be declared after them; being destroyed in reverse
    // order, it also goes before them.
    EngineStack stack{platform, http, time, time};
    StreamController<QList<clinical::StageView>> stagesFeed;
    StreamController<bool> sendingFeed;
    std::unique_ptr<QWidget> window;
    std::optional<QCoro::Task<>> task;
};

TEST_F(FullDiskTest, AFullOutboxRefusesTheReadingByNameAndKeepsWhatItAccepted)
{
    // Readings go in until the file cannot grow any more.
    awaitOrThrow(stack.data.record(kClinic, kClinicalFullDiskPatient, QStringLiteral("weight_v1"), 1, Json{{"kg", 60}}));
    limitGrowth(1);
    // Starts at 1 for the reading recorded before the limit was set.
    int accepted = 1;
    std::optional<db::SqliteError> full;
    // The weights run from 61 to 160 and then repeat (i = 100 gives 61 again), so only the
    // idempotency key tells rows apart. The bound of 2000 ends the loop if the limit has no
    // effect; any other exception type leaves the test as a failure.
    for (int i = 0; i < 2000 && !full; ++i) {
        try {
            awaitOrThrow(stack.data.record(kClinic, kClinicalFullDiskPatient, QStringLiteral("weight_v1"), 1,
                                           Json{{"kg", 61 + i % 100}}));
            ++accepted;
        } catch (const db::SqliteError& e) {
            full = e;
        }
    }
    ASSERT_TRUE(full) << "the page limit never filled the file";
    EXPECT_EQ(full->code(), SQLITE_FULL);
    EXPECT_GT(accepted, 1);

    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        SCOPED_TRACE(locale.name().toStdString());
        auto* sheet = openSheet(locale);
        ASSERT_NE(sheet, nullptr);
        test::retype(test::fieldOf(sheet->fields(), "weight_v1"), QStringLiteral("71.5"));
        EXPECT_EQ(save(sheet), locale.language() == QLocale::Arabic
                                   ? QStringLiteral("تعذّر الحفظ على هذا الجهاز. حاول مرة أخرى.")
                                   : QStringLiteral("Couldn't save on this device. Try again."));
        // The reading stays in the form for the next try.
        EXPECT_EQ(sheet->drafts().draftIds(), QStringList{QStringLiteral("weight_v1")});
        EXPECT_FALSE(sheet->saving());
        if (auto* modal = ResponsiveModal::current(window.get()))
            modal->dismiss();
        for (int i = 0; i < 50 && task && !task->isReady(); ++i)
            QApplication::processEvents();
    }

    // Nothing accepted before the disk filled was lost, nothing came twice.
    const auto before = rows();
    // The refused write that ended the loop and the two refused sheet saves must not have left a
    // row.
    EXPECT_EQ(before.size(), accepted);
    QSet<QString> keys;
    for (const auto& e : before)
        keys.insert(e.idempotencyKey);
    EXPECT_EQ(keys.size(), accepted);

    // Space returns: the same Save now goes through, once.
    limitGrowth(100'000);
    auto* sheet = openSheet(QLocale(QLocale::English));
    ASSERT_NE(sheet, nullptr);
    test::retype(test::fieldOf(sheet->fields(), "weight_v1"), QStringLiteral("71.5"));
    EXPECT_EQ(save(sheet), QStringLiteral("Clinical data saved"));
    const auto after = rows();
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(after.size(), accepted + 1);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].idempotencyKey, before[i].idempotencyKey);
    // The loop recorded whole kilograms only, so 71.5 can come from nowhere but the sheet.
    EXPECT_EQ(after.back().value, Json({{"kg", 71.5}}));
    EXPECT_FALSE(keys.contains(after.back().idempotencyKey));
}

} // namespace
} // namespace orv
