// The add-lab and add-doctor forms' phone entry: a country picked while the
// form submits does not change the number's country under the request.
#include "features/referral_kit/presentation/entry/referral_kit_phone.h"

#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

TEST(ReferralPhoneEntryTest, APickAnsweredWhileTheFormSubmitsIsIgnored)
{
    // The same pick, Jordan, is made in both cases. While idle it must give JO; while submitting
    // the entry must still hold IQ, the country it had before the pick.
    const struct {
        bool submitting;
        const char* country;
    } cases[] = {{false, "JO"}, {true, "IQ"}};
    for (const auto& c : cases) {
        QWidget form;
        form.resize(900, 700);
        bool submitting = false;
        int changes = 0;
        // The entry gets a function rather than a value, so it can see a submit that starts after
        // the picker was opened.
        auto* entry = new ReferralPhoneEntry([&submitting] { return submitting; }, [&changes] { ++changes; }, &form);
        auto* input = new QLineEdit(&form);
        entry->attach(input);
        auto* row = new QHBoxLayout(&form);
        row->addWidget(entry->chip());
        row->addWidget(input);
        form.show();
        QTest::mouseClick(entry->chip(), Qt::LeftButton, {}, entry->chip()->rect().center());
        QApplication::processEvents();
        // The click on the chip must have opened the picker. The steps below use this pointer, so
        // the test stops here without it.
        CountryPickerOverlay* overlay = CountryPickerOverlay::current();
        ASSERT_NE(overlay, nullptr) << c.country;
        // The form starts its request while the picker is still open.
        submitting = c.submitting;
        QTest::keyClicks(overlay->sheet()->searchField(), u"Jordan"_s);
        QListWidget* list = overlay->sheet()->list();
        // The search must leave exactly one country, so that item 0 is surely the one searched
        // for.
        ASSERT_EQ(list->count(), 1);
        // Item views take mouse input on their viewport, and visualItemRect answers in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Without a running event loop, processEvents leaves deleteLater requests waiting, so they
        // are carried out explicitly before the result is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(entry->country().regionCode, QString::fromUtf8(c.country));
        // The entry and its chip each report a country, and the two must agree after a taken pick
        // as well as an ignored one.
        EXPECT_EQ(entry->chip()->country().regionCode, QString::fromUtf8(c.country));
        // A taken pick reports one change; an ignored one must not call back at all.
        EXPECT_EQ(changes, c.submitting ? 0 : 1);
    }
}

} // namespace
} // namespace orv
