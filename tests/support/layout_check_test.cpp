/*
 * Runs layoutFaults() on small shown pages: sound ones must give no fault, and broken ones must
 * give a report containing an expected piece of text. Each test hands pageIn() a function that
 * fills a column, pageIn() shows the page and runs the event loop, and the test joins the faults
 * into one string to compare. Most broken pages sit in a table walked by a single loop. Expected
 * places such as 11,11 and 398 wide follow from the 420 px page and an 11 px margin on each side,
 * so changing either breaks them.
 */
#include "support/layout_check.h"

#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace orv::test {
namespace {

// A shown page in a direction, built by the case.
std::unique_ptr<QWidget> pageIn(Qt::LayoutDirection direction, const std::function<void(QWidget&, QVBoxLayout&)>& build)
{
    auto page = std::make_unique<QWidget>();
    page->setLayoutDirection(direction);
    auto* column = new QVBoxLayout(page.get());
    build(*page, *column);
    // Takes up spare height below the built pieces, so they stay at the top of the page where the
    // expected positions look for them.
    column->addStretch(1);
    page->resize(420, 300);
    // The check reads real geometry, and a painted cut is known only after a paint event, so the
    // page must be shown and the events processed before a test looks at it.
    page->show();
    QApplication::processEvents();
    return page;
}

QString joined(const QStringList& faults) { return faults.join(u'\n'); }

// A kit control that paints its text itself, cut to its width as the kit's
// painters cut; it asks for its whole text's width.
class PaintedText : public QWidget {
public:
    PaintedText(QString text, PaintedTextKind kind) : text_(std::move(text)), kind_(kind) {}
    // The check subtracts the actual width from this hint to get the missing pixels, so the hint
    // must describe the whole text even when the widget is narrower.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_) + 4, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The widget passes itself along so that the cut is recorded against it; layoutFaults()
        // later asks for the cuts widget by widget.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, elidePainted(this, QFontMetricsF(font()), text_, width(), kind_));
    }

private:
    QString text_;
    PaintedTextKind kind_;
};

// One painted text, `width` wide, at the start of a row with room after it.
void paintedRow(QVBoxLayout& column, PaintedTextKind kind, int width)
{
    auto* row = new QHBoxLayout;
    auto* text = new PaintedText(QStringLiteral("Prescription and referral"), kind);
    text->setObjectName(QStringLiteral("painted"));
    text->setFixedWidth(width);
    row->addWidget(text);
    // A stretch does not count as used width: with a 40 px text in the 398 px row, the check finds
    // 398 - 40 = 358 px free.
    row->addStretch(1);
    column.addLayout(row);
}

// A sound page has no fault in either direction; each broken piece is named.
TEST(LayoutCheck, FindsCutTextPiecesOutsideTheirParentAndRowsFromTheWrongSide)
{
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        const auto page = pageIn(direction, [rtl](QWidget&, QVBoxLayout& column) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(rtl ? QStringLiteral("الاسم") : QStringLiteral("Name")));
            row->addStretch(1);
            row->addWidget(new QPushButton(rtl ? QStringLiteral("حفظ") : QStringLiteral("Save")));
            column.addLayout(row);
            auto* wrapped = new QLabel(rtl ? QStringLiteral("رسالة طويلة تلتف على عدة أسطر في عمودها الضيق هذا كي نرى أنها تظهر كاملة")
                                           : QStringLiteral("A long message that wraps onto several lines in its narrow column, shown whole"));
            wrapped->setWordWrap(true);
            // Only the width is fixed; the height follows from wrapping at 160 px, so every line
            // has its place.
            wrapped->setFixedWidth(160);
            column.addWidget(wrapped);
            // An elided name takes the room its row has before it cuts.
            auto* named = new QHBoxLayout;
            named->addWidget(new ElidedLabel(QStringLiteral("Zainab Kadhim Al-Musawi"), nullptr));
            named->addStretch(1);
            column.addLayout(named);
            // A painted label with its room, and painted data cut in a box
            // it fills.
            paintedRow(column, PaintedTextKind::label, 300);
            // The text takes the whole 60 px box, so the check finds 60 - 60 = 0 px free and
            // accepts the cut. The empty column beside the box does not count, because the search
            // ends at the layout of the text's own parent.
            auto* box = new QWidget;
            box->setFixedWidth(60);
            auto* inBox = new QHBoxLayout(box);
            inBox->setContentsMargins(0, 0, 0, 0);
            inBox->addWidget(new PaintedText(QStringLiteral("Zainab Kadhim Al-Musawi"), PaintedTextKind::data));
            column.addWidget(box);
        });
        // Comparing the joined text with an empty string, not just testing for emptiness, prints
        // the faults when this fails.
        EXPECT_EQ(joined(layoutFaults(*page)).toStdString(), "") << direction;
    }

    // The fault text is matched as a substring, so further faults on the same page do not fail a
    // case. Those ending in "x" stop before the height, which depends on the font.
    const struct {
        const char* what;
        Qt::LayoutDirection direction;
        std::function<void(QWidget&, QVBoxLayout&)> build;
        QString fault;
    } cases[] = {
        {"a clipped label", Qt::LeftToRight,
         [](QWidget&, QVBoxLayout& column) {
             auto* label = new QLabel(QStringLiteral("Verification code sent to your phone"));
             label->setObjectName(QStringLiteral("clipped"));
             // Without word wrap the text is measured as one line, which must fit in 60 px plus 1
             // px of slack.
             label->setFixedWidth(60);
             column.addWidget(label);
         },
         QStringLiteral("QLabel#clipped \"Verification code sent to your phone\" at 11,11 60x")},
        {"a wrapped label too low for its lines", Qt::LeftToRight,
         [](QWidget&, QVBoxLayout& column) {
             auto* label = new QLabel(QStringLiteral("A long message that wraps onto several lines in its column"));
             label->setWordWrap(true);
             // Wrapped at 120 px the text fits in width but needs several lines, so it is the 20
             // px height that gives the fault.
             label->setFixedSize(120, 20);
             column.addWidget(label);
         },
         QStringLiteral("cut: text")},
        {"a button narrower than its text", Qt::RightToLeft,
         [](QWidget&, QVBoxLayout& column) {
             auto* button = new QPushButton(QStringLiteral("حفظ التغييرات والمتابعة"));
             button->setFixedWidth(50);
             column.addWidget(button, 0, Qt::AlignRight);
         },
         QStringLiteral("QPushButton \"حفظ التغييرات والمتابعة\"")},
        {"a label outside its parent", Qt::LeftToRight,
         [](QWidget& page, QVBoxLayout&) {
             auto* label = new QLabel(QStringLiteral("Gone"), &page);
             label->setObjectName(QStringLiteral("outside"));
             // Placed by hand and not by the column: the label ends at 400 + 60 = 460, past the
             // right edge of the 420 px page.
             label->setGeometry(400, 10, 60, 20);
         },
         QStringLiteral("QLabel#outside \"Gone\" at 400,10 60x20: outside its parent")},
        {"an Arabic row laid out from the left", Qt::RightToLeft,
         [](QWidget&, QVBoxLayout& column) {
             auto* strip = new QWidget;
             // Setting the direction alone does not mark the strip as left to right by design, so
             // the check still wants the page's direction and finds the name on the left of the
             // button.
             strip->setLayoutDirection(Qt::LeftToRight);
             auto* row = new QHBoxLayout(strip);
             row->addWidget(new QLabel(QStringLiteral("الاسم")));
             row->addWidget(new QPushButton(QStringLiteral("حفظ")));
             column.addWidget(strip);
         },
         QStringLiteral("its row does not start at the right")},
        {"a row inside a left-to-right control taking the page's direction", Qt::RightToLeft,
         [](QWidget&, QVBoxLayout& column) {
             auto* phone = new QWidget;
             keepLeftToRight(phone);
             auto* inner = new QWidget(phone);
             // The check climbs from inner to phone, finds it kept left to right and wants that
             // order here too, although inner and the page both run right to left.
             inner->setLayoutDirection(Qt::RightToLeft);
             auto* row = new QHBoxLayout(inner);
             row->addWidget(new QLabel(QStringLiteral("+964")));
             row->addWidget(new QLabel(QStringLiteral("7701234567")));
             (new QVBoxLayout(phone))->addWidget(inner);
             column.addWidget(phone);
         },
         QStringLiteral("its row does not start at the left")},
        // Qt aligns a plain label by its own text's script: a data label must
        // be told to follow the interface.
        {"a Latin name on an Arabic page", Qt::RightToLeft,
         [](QWidget&, QVBoxLayout& column) { column.addWidget(new QLabel(QStringLiteral("Sara Ali Hassan"))); },
         QStringLiteral("QLabel \"Sara Ali Hassan\" at 11,11 398x")},
        {"an Arabic title on an English page", Qt::LeftToRight,
         [](QWidget&, QVBoxLayout& column) {
             auto* title = new QLabel(QStringLiteral("تقرير طبي"));
             // The label's own direction moves its text to the right, but the wanted side is taken
             // from the page, which runs left to right.
             title->setLayoutDirection(Qt::RightToLeft);
             column.addWidget(title);
         },
         QStringLiteral("its text stands at the right, not at the left")},
        {"an elided name cut beside an empty stretch", Qt::LeftToRight,
         [](QWidget&, QVBoxLayout& column) {
             auto* row = new QHBoxLayout;
             auto* name = new ElidedLabel(QStringLiteral("Zainab Kadhim Al-Musawi"), nullptr);
             // As a label that tells its layout nothing of its text's width.
             name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
             row->addWidget(name, 1);
             // Factors 1 and 3 give the name about a quarter of the 398 px row; the rest stays
             // empty and counts as free room.
             row->addStretch(3);
             column.addLayout(row);
         },
         QStringLiteral("px free beside it")},
        {"a painted interface label cut", Qt::LeftToRight,
         [](QWidget&, QVBoxLayout& column) { paintedRow(column, PaintedTextKind::label, 40); },
         QStringLiteral("paints the label \"Prescription and referral\" cut")},
        {"painted data cut beside free room", Qt::RightToLeft,
         [](QWidget&, QVBoxLayout& column) { paintedRow(column, PaintedTextKind::data, 40); },
         QStringLiteral("paints \"Prescription and referral\" cut with")},
        {"a bar laid over a field", Qt::LeftToRight,
         [](QWidget& page, QVBoxLayout& column) {
             auto* field = new QLabel(QStringLiteral("Temperature"));
             field->setObjectName(QStringLiteral("under"));
             column.addWidget(field);
             auto* bar = new QWidget(&page);
             new QHBoxLayout(bar);
             bar->layout()->addWidget(new QPushButton(QStringLiteral("Save")));
             // The page's layout does not hold the bar, and 2 * 60 = 120 is less than the page's
             // 300 px height, so it counts as a floating bar and not as a sheet over the page. The
             // field starts at y 11, within the bar's 0 to 59.
             bar->setGeometry(0, 0, 420, 60);
         },
         QStringLiteral("lies over QLabel#under \"Temperature\"")},
    };
    for (const auto& c : cases) {
        const auto page = pageIn(c.direction, c.build);
        const QString faults = joined(layoutFaults(*page));
        EXPECT_TRUE(faults.contains(c.fault)) << c.what << "\n" << faults.toStdString();
    }
}

// The start-edge helper puts a data label where the check wants it, the
// check follows a label's own end or centre alignment, and a control kept
// left to right by design (a dial code left of the number) is no row that
// lost the page's direction.
TEST(LayoutCheck, ADataLabelAtTheStartEdgeAndALeftToRightControlPass)
{
    const auto page = pageIn(Qt::RightToLeft, [](QWidget&, QVBoxLayout& column) {
        auto* phone = new QWidget;
        keepLeftToRight(phone);
        auto* row = new QHBoxLayout(phone);
        row->addWidget(new QLabel(QStringLiteral("+964")));
        row->addWidget(new QLabel(QStringLiteral("7701234567")), 1);
        column.addWidget(phone);
        auto* name = new QLabel(QStringLiteral("Sara Ali Hassan"));
        keepTextAtStartEdge(name);
        column.addWidget(name);
        auto* centred = new QLabel(QStringLiteral("Total"));
        // A centred label has no wanted side, so the place of its ink is not compared.
        centred->setAlignment(Qt::AlignCenter);
        column.addWidget(centred);
        // Needs no helper: its Arabic script already puts the text at the right, the start side of
        // this page.
        auto* arabic = new QLabel(QStringLiteral("زينب كاظم"));
        column.addWidget(arabic);
    });
    EXPECT_EQ(joined(layoutFaults(*page)).toStdString(), "");
}

// A bar over a list that keeps room for it at its end covers nothing for
// good: the last field scrolls up out from under it.
TEST(LayoutCheck, ABarOverAListThatKeepsRoomForItPasses)
{
    // The run without room shows that the bar really does cover the last field, which gives the
    // clean result with 80 px its meaning.
    for (const int room : {0, 80}) {
        const auto page = pageIn(Qt::LeftToRight, [room](QWidget& page, QVBoxLayout& column) {
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto* content = new QWidget;
            auto* list = new QVBoxLayout(content);
            for (int i = 0; i < 12; ++i)
                list->addWidget(new QLabel(QStringLiteral("Field %1").arg(i)));
            // A field is free if its bottom, less the distance still left to scroll, lies above
            // the bar's top at y 200. Space after Field 11 lengthens the content, so scrolling to
            // the end lifts that field higher.
            list->addSpacing(room);
            scroll->setWidget(content);
            column.addWidget(scroll, 10);
            auto* bar = new QWidget(&page);
            new QHBoxLayout(bar);
            bar->layout()->addWidget(new QPushButton(QStringLiteral("Save")));
            bar->setGeometry(0, 200, 420, 60);
            // The check compares rectangles and visibility, not stacking order, so its result does
            // not depend on this call.
            bar->raise();
        });
        const QString faults = joined(layoutFaults(*page));
        if (room == 0)
            EXPECT_TRUE(faults.contains(QStringLiteral("lies over QLabel \"Field 11\""))) << faults.toStdString();
        else
            EXPECT_EQ(faults.toStdString(), "");
    }
}



} // namespace
} // namespace orv::test
