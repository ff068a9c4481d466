/*
 * Drives the two-factor card through off, enrolling and on against a scripted account service,
 * whose call log shows which request a press or a code sent. It also checks which QR texts are
 * accepted as SVG, and how the birth picker maps list positions to years and months and wheel
 * turns to scroll offsets. The models are read directly, so no view is needed.
 */
#include "SignInFixture.h"

#include "signin/BirthPickerModel.h"
#include "signin/TwoFactorCardModel.h"

#include <QLocale>

namespace {
const QString kSvg = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"2\" height=\"2\"/></svg>");
}

TEST(TwoFactorCardModelTest, QrImageReadsDataUrlsAndBareDocuments)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kSvg));
    // An SVG document is taken as it stands, or from a data URL as the percent-encoded payload
    // after the comma. Without the comma there is no payload to find, and base64 text is refused
    // instead of being passed on as if it were a document.
    const struct
    {
        const char *name;
        QString text;
        bool image;
    } cases[] = {
        {"data URL", "data:image/svg+xml;utf8," + encoded, true},
        {"bare SVG", kSvg, true},
        {"data: without comma", "data:image/svg+xml;utf8" + kSvg, false},
        {"base64 is not decoded", "data:image/svg+xml;base64," + QString::fromLatin1(kSvg.toUtf8().toBase64()), false},
        {"not SVG", "<html><body/></html>", false},
        {"empty", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TwoFactorCardModel::qrImage(c.text).has_value(), c.image) << c.name;

    // A malformed escape keeps the payload as received.
    const QString raw = "data:image/svg+xml," + QString(kSvg).replace("width=\"4\"", "width=\"4\" title=\"100%\"");
    ASSERT_TRUE(TwoFactorCardModel::qrImage(raw));
    EXPECT_TRUE(TwoFactorCardModel::qrImage(raw)->contains("100%"));
    // The media type in front of the comma is not checked: "data:x," gives the same decoded bytes.
    EXPECT_EQ(*TwoFactorCardModel::qrImage("data:x," + encoded), kSvg.toUtf8());
}

class TwoFactorCardTest : public SignInTest
{};

TEST_F(TwoFactorCardTest, OffEnrollingOn)
{
    TwoFactorCardModel card(&auth);
    EXPECT_EQ(card.headerButton(), "Set Up");
    EXPECT_EQ(card.subtitle(), "Require a 6-digit code from Google Authenticator or similar");

    auth.enrollment = AuthEnrollment{"f9", kSvg, "JBFHX9CSUMMI2IFV"};
    card.pressHeaderButton();
    EXPECT_TRUE(card.showsEnrollment());
    EXPECT_EQ(card.headerButton(), "");
    EXPECT_EQ(card.secret(), "JBFHX9CSUMMI2IFV");
    EXPECT_EQ(card.qrDocument(), kSvg.toUtf8());

    // A refused code shows the error but keeps the enrollment open, so the next code still
    // confirms the same "f9".
    auth.verifyResult = false;
    card.codeEntered("000000");
    EXPECT_EQ(card.codeStatus(), "error");
    EXPECT_TRUE(card.showsEnrollment());
    auth.verifyResult = true;
    card.codeEntered("123456");
    EXPECT_EQ(auth.calls.last(), "confirmTOTPEnrollment f9 123456");
    EXPECT_EQ(card.codeStatus(), "success");
    EXPECT_TRUE(card.isOn());
    EXPECT_FALSE(card.showsEnrollment());
    EXPECT_EQ(card.headerButton(), "Turn Off");

    auth.setIsWorking(true);
    EXPECT_FALSE(card.buttonsEnabled());
    // A press while the service is working is dropped: the last logged call is still the
    // confirmation.
    card.pressHeaderButton();
    EXPECT_EQ(auth.calls.last(), "confirmTOTPEnrollment f9 123456");
    auth.setIsWorking(false);
    card.pressHeaderButton();
    EXPECT_EQ(auth.calls.last(), "removeTOTP");
    EXPECT_FALSE(card.isOn());
    EXPECT_EQ(card.headerButton(), "Set Up");
}

TEST_F(TwoFactorCardTest, BirthPickerEntries)
{
    BirthPickerModel picker(&clock);
    const QStringList years = picker.yearEntries();
    // The heading plus the 101 years from 2026 back to 1926.
    ASSERT_EQ(years.size(), 102);
    EXPECT_EQ(years[0], "Year");
    EXPECT_EQ(years[1], "2026");
    EXPECT_EQ(years.last(), "1926");
    EXPECT_EQ(picker.yearAt(picker.yearIndex(2008)), 2008);
    // The heading's position reads as 0, which is no year, so an unpicked list cannot pass for a
    // date.
    EXPECT_EQ(picker.yearAt(0), 0);
    const QStringList months = picker.monthEntries();
    ASSERT_EQ(months.size(), 13);
    EXPECT_EQ(months[0], "Month");
    EXPECT_EQ(months[1], QLocale().standaloneMonthName(1, QLocale::LongFormat));
    EXPECT_EQ(picker.monthAt(12), 12);
    EXPECT_EQ(picker.monthAt(0), 0);
}

// The year list (102 rows of 28 in a list 312 high) moves a page of whole rows per wheel notch
// (and per Page key, which counts as one), and stops at its ends.
TEST(BirthPickerPagingTest, WheelMovesAPageOfYears)
{
    ManualClock clock;
    const BirthPickerModel picker(&clock);
    // 312 / 28 is 11.14, so a page is 11 whole rows, or 308.
    const double view = 312, row = 28, content = 102 * row; // 11 rows show
    EXPECT_EQ(BirthPickerModel::rowsPerPage(view, row), 11);
    // A notch is 120 angle units, negative for down, so -60 moves half of 308. The furthest offset
    // is 2856 - 312 = 2544: a notch from 2534 would reach 2842 and is held at 2544. Pixels count
    // when the angle is 0.
    const struct
    {
        double from;
        int angle;
        double pixels;
        double to;
    } wheel[] = {
        {0, -120, 0, 308}, // one notch down: 11 years on
        {308, -240, 0, 924}, // two notches
        {308, 120, 0, 0}, // up again
        {0, 120, 0, 0}, // already at the newest year
        {content - view - 10, -120, 0, content - view}, // stops at the oldest
        {100, 0, -40, 140}, // a touchpad moves by its pixels
        {100, -60, 0, 100 + 154}, // half a notch: half a page
        {100, 0, 0, 100},
    };
    for (const auto &c : wheel)
        EXPECT_DOUBLE_EQ(picker.contentYAfterWheel(c.from, view, content, row, c.angle, c.pixels), c.to)
            << c.from << " " << c.angle << " " << c.pixels;
    // A list shorter than its view never moves.
    EXPECT_DOUBLE_EQ(picker.contentYAfterWheel(0, view, 200, row, -120, 0), 0);
}
