/*
 * Checks four small session classes: a permission set that also depends on a physician flag, a
 * login state notifier, a device name lookup and a notice banner. Each test builds its own
 * objects, so nothing carries over between them. The device name is fed by a counting PlatformInfo
 * stub that can give a name, give nothing or throw. The banner test uses a real widget, so a
 * QApplication must already exist when it runs.
 */
#include "core/l10n/app_localizations.h"
#include "core/platform/platform_info.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_capabilities.h"
#include "core/services/device_info_service.h"
#include "core/services/widgets/physician_required_banner.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orv;

TEST(ClinicCapabilities, CredentialBoundPermissionsNeedAPhysician)
{
    const QString sign = QStringLiteral("report.sign");
    // The arguments are the granted permissions and then the physician flag. A physician who lacks
    // the permission cannot sign, yet is not blocked by credential, because the missing part is
    // the grant.
    const ClinicCapabilities physicianWithout({u"visit.read_notes"_qs}, true);
    EXPECT_FALSE(physicianWithout.canSignReport());
    EXPECT_FALSE(physicianWithout.blockedByCredential(sign));

    // The reverse case: the grants are there but the flag is not. prescription.write is held and
    // still not blocked, so holding a permission without the flag is not enough to be blocked.
    // referral.send is not in this set and is not reported either.
    const ClinicCapabilities nonPhysicianWith({sign, u"prescription.write"_qs, u"lab.referral_send"_qs}, false);
    EXPECT_FALSE(nonPhysicianWith.canSignReport());
    EXPECT_TRUE(nonPhysicianWith.blockedByCredential(sign));
    EXPECT_TRUE(nonPhysicianWith.blockedByCredential(u"lab.referral_send"_qs));
    EXPECT_FALSE(nonPhysicianWith.blockedByCredential(u"prescription.write"_qs));
    EXPECT_FALSE(nonPhysicianWith.blockedByCredential(u"referral.send"_qs));

    const ClinicCapabilities physicianWith(
        {sign, u"referral.send"_qs, u"lab.referral_send"_qs, u"prescription.sign"_qs}, true);
    EXPECT_TRUE(physicianWith.canSignReport());
    EXPECT_TRUE(physicianWith.canSendReferral());
    EXPECT_TRUE(physicianWith.canSendLabReferral());
    for (const auto& p : physicianWith.permissions())
        EXPECT_FALSE(physicianWith.blockedByCredential(p));
}

TEST(AuthStatusNotifier, NotifiesOnlyOnChange)
{
    AuthStatusNotifier status;
    int notified = 0;
    QObject::connect(&status, &ObservableBase::changed, [&] { ++notified; });
    EXPECT_FALSE(status.isAuthenticated());
    // The notifier starts unauthenticated, so this call changes nothing. Of the five calls only
    // the first setAuthenticated and the setUnauthenticated after it flip the state, which gives
    // 2.
    status.setUnauthenticated();
    status.setAuthenticated();
    status.setAuthenticated();
    EXPECT_TRUE(status.isAuthenticated());
    status.setUnauthenticated();
    status.setUnauthenticated();
    EXPECT_EQ(notified, 2);
}

namespace {
class CountingPlatform final : public PlatformInfo {
public:
    QString name;
    bool throws = false;
    mutable int asked = 0;

    QString computerName() const override
    {
        // Counted before the throw, so a failed query counts as a query too.
        ++asked;
        if (throws)
            throw std::runtime_error("no name");
        return name;
    }
    QString osVersion() const override { return {}; }
    QString localeTag() const override { return {}; }
    QString appSupportDir() const override { return {}; }
    QString cacheDir() const override { return {}; }
};
} // namespace

TEST(DeviceInfoService, AsksOnceAndFallsBack)
{
    // An empty name and an exception lead to two different fallback texts.
    struct Case {
        QString name;
        bool throws;
        QString expected;
    } cases[] = {
        {u"FRONT-DESK-2"_qs, false, u"FRONT-DESK-2"_qs},
        {QString(), false, u"Windows PC"_qs},
        {u"ignored"_qs, true, u"windows"_qs},
    };
    for (const auto& c : cases) {
        CountingPlatform platform;
        platform.name = c.name;
        platform.throws = c.throws;
        DeviceInfoService device(platform);
        EXPECT_EQ(device.deviceName(), c.expected);
        // From here the stub would answer "changed". The same result and a count of 1 show that
        // the first outcome is kept, even when it was a fallback.
        platform.throws = false;
        platform.name = u"changed"_qs;
        EXPECT_EQ(device.deviceName(), c.expected);
        EXPECT_EQ(platform.asked, 1);
    }
}

TEST(PhysicianRequiredBanner, ShowsTheNoticeInTheWidgetsLanguage)
{
    PhysicianRequiredBanner banner;
    banner.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(banner.textLabel()->text(),
              u"This needs a physician licence on file. Contact Orvessa to have yours recorded."_qs);
    EXPECT_EQ(banner.textLabel()->textFormat(), Qt::PlainText);
    banner.setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(banner.textLabel()->text(), u"يتطلب هذا الإجراء صفة طبيب مسجّلة. تواصل مع Orvessa لتسجيلها."_qs);
    EXPECT_EQ(banner.textLabel()->palette().color(QPalette::WindowText), QColor(0xDC, 0x26, 0x26));
    EXPECT_EQ(banner.textLabel()->font().weight(), QFont::DemiBold);
    // Showing the widget activates its layout, so the margins can be read without running the
    // event loop.
    banner.resize(400, 80);
    banner.show();
    EXPECT_EQ(banner.textLabel()->parentWidget()->geometry().left(), 16);
    EXPECT_EQ(banner.textLabel()->parentWidget()->geometry().top(), 12);
}
