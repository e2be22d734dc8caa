#include "core/widgets/qv2_widgets/qv2_accessible.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QPointer>
#include <QScrollArea>
#include <QWindow>

#include <optional>

namespace orv {

namespace {

QString shownTexts(const QWidget* w);

constexpr const char* kRoleProperty = "orvAccessibleRole";

class KitControlAccessible : public QAccessibleWidget {
public:
    explicit KitControlAccessible(Qv2Hover* control) : QAccessibleWidget(control, QAccessible::Button) {}

    Qv2Hover* control() const { return static_cast<Qv2Hover*>(widget()); }

    QAccessible::Role role() const override { return control()->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const Qv2Hover* c = control();
            if (!c->accessibleName().isEmpty())
                return c->accessibleName();
            QString shown = c->accessibleText();
            if (shown.isEmpty())
                shown = shownTexts(c);
            return shown.isEmpty() ? c->toolTip() : shown;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A kit button without an action is its disabled look.
        if (!control()->hasTap() && role() == QAccessible::Button)
            s.disabled = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (control()->hasTap() && control()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && control()->isEnabled())
            control()->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Holds a control's options, as its child.
class OptionSource : public QObject {
public:
    OptionSource(std::function<std::vector<PaintedOption>()> options, QWidget* control)
        : QObject(control), options(std::move(options))
    {
        setObjectName(name());
    }
    // Found by name: without a meta-object of its own, a typed search would
    // take any child for it.
    static QString name() { return QStringLiteral("orvPaintedOptions"); }
    std::function<std::vector<PaintedOption>()> options;
};

OptionSource* optionSourceOf(const QWidget* control)
{
    return control ? dynamic_cast<OptionSource*>(
                         control->findChild<QObject*>(OptionSource::name(), Qt::FindDirectChildrenOnly))
                   : nullptr;
}

class OptionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OptionAccessible(QWidget* control, int index) : control_(control), index_(index) {}

    bool isValid() const override { return control_ && option().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return control_ ? control_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(control_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const auto o = option();
        return o && t == QAccessible::Name ? o->name : QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const auto o = option();
        s.checkable = true;
        s.checked = o && o->checked;
        s.invisible = !control_ || !control_->isVisible();
        s.disabled = !control_ || !control_->isEnabled();
        return s;
    }

    QRect rect() const override
    {
        const auto o = option();
        if (!o || !control_)
            return {};
        return QRect(control_->mapToGlobal(o->rect.topLeft()), o->rect.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& action) override
    {
        if (action != pressAction() || !control_ || !control_->isEnabled())
            return;
        if (auto o = option(); o && o->press)
            o->press();
    }

private:
    std::optional<PaintedOption> option() const
    {
        const OptionSource* source = optionSourceOf(control_.data());
        if (!source || !source->options)
            return std::nullopt;
        auto all = source->options();
        if (index_ < 0 || index_ >= int(all.size()))
            return std::nullopt;
        return all[std::size_t(index_)];
    }

    QPointer<QWidget> control_;
    int index_;
};

class OptionsAccessible : public QAccessibleWidget {
public:
    explicit OptionsAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::Grouping) {}

    ~OptionsAccessible() override
    {
        for (const QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QStringList names;
            for (const PaintedOption& o : options())
                names << o.name;
            return names.join(QStringLiteral(" / "));
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(options().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (int(children_.size()) <= index) {
            auto* option = new OptionAccessible(widget(), int(children_.size()));
            children_.push_back(QAccessible::registerAccessibleInterface(option));
        }
        return QAccessible::accessibleInterface(children_[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (QAccessible::accessibleInterface(children_[i]) == child)
                return int(i);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const auto all = options();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rect.contains(local))
                return child(int(i));
        return nullptr;
    }

private:
    std::vector<PaintedOption> options() const
    {
        const OptionSource* source = optionSourceOf(widget());
        return source && source->options ? source->options() : std::vector<PaintedOption>{};
    }

    mutable std::vector<QAccessible::Id> children_;
};


// Reads the texts a widget paints, in the order it paints them, by painting
// it on a device that draws nothing.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size.expandedTo(QSize(1, 1))) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            const QString text = item.text().trimmed();
            if (!text.isEmpty())
                texts << text;
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };

    QSize size_;
    mutable Engine engine_;
};

// A plain widget a person operates (the click cursor or a stop of the Tab
// chain) that is no kit control: a button named as a kit control is, or by
// the texts of the labels it holds (a row); any other plain widget keeps
// the role of a client area.
bool operable(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) || (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

// What a row or a plain control holds, in reading order: the texts of its
// labels and of the parts that paint their own, leaving out the controls
// inside it, which have names of their own.
QString shownTexts(const QWidget* w)
{
    QStringList texts;
    for (QWidget* part : w->findChildren<QWidget*>()) {
        if (!part->isVisibleTo(w))
            continue;
        bool insideControl = false;
        for (const QWidget* up = part; up && up != w; up = up->parentWidget())
            if (operable(up))
                insideControl = true;
        if (insideControl)
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(part))
            text = Qt::mightBeRichText(label->text()) ? QString() : label->text();
        else
            text = paintedText(part);
        if (!text.trimmed().isEmpty())
            texts << text.trimmed();
    }
    return texts.join(u' ');
}

class PlainControlAccessible : public QAccessibleWidget {
public:
    explicit PlainControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    QAccessible::Role role() const override
    {
        if (const QVariant marked = widget()->property(kRoleProperty); marked.isValid())
            return QAccessible::Role(marked.toInt());
        return operable(widget()) ? QAccessible::Button : QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const QAccessible::Role r = role();
        if (r == QAccessible::Client)
            return QAccessibleWidget::text(t);
        if (r == QAccessible::Dialog) {
            const QString title = firstLabel(widget());
            return title.isEmpty() ? widget()->toolTip() : title;
        }
        QString name = paintedText(widget());
        if (name.isEmpty())
            name = shownTexts(widget());
        return name.isEmpty() ? widget()->toolTip() : name;
    }

private:
    static QString firstLabel(const QWidget* w)
    {
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisibleTo(w) && !label->text().trimmed().isEmpty())
                return label->text().trimmed();
        return {};
    }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object)
{
    // Asked for every class of the object from the most derived up: the
    // first answer wins over Qt's own plain widget.
    if (auto* control = qobject_cast<Qv2Hover*>(object))
        return new KitControlAccessible(control);
    if (className == QLatin1String("QWidget") && object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        if (optionSourceOf(widget))
            return new OptionsAccessible(widget);
        return new PlainControlAccessible(widget);
    }
    return nullptr;
}

// A scroll area that only holds a page is no stop of the Tab chain: Qt makes
// every one a nameless stop before its content, which it scrolls to as the
// focus moves into it anyway.
class ScrollContainerFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish && watched->metaObject() == &QScrollArea::staticMetaObject) {
            auto* area = static_cast<QScrollArea*>(watched);
            if (area->focusPolicy() == Qt::StrongFocus)
                area->setFocusPolicy(Qt::NoFocus);
        }
        return false;
    }
};

} // namespace

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        if (auto* app = QCoreApplication::instance())
            app->installEventFilter(new ScrollContainerFocus(app));
        return true;
    }();
    (void)installed;
}

QString paintedText(QWidget* widget)
{
    if (!widget)
        return {};
    TextRecorder recorder(widget->size());
    // An effect (a shadow) paints the widget into a picture first, out of
    // the recorder's sight.
    QGraphicsEffect* effect = widget->graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn)
        effect->setEnabled(false);
    widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    if (effectOn)
        effect->setEnabled(true);
    return recorder.texts().join(u' ');
}

void setAccessibleRoleOf(QWidget* widget, QAccessible::Role role)
{
    if (!widget)
        return;
    installKitAccessibility();
    if (auto* kit = qobject_cast<Qv2Hover*>(widget))
        kit->setAccessibleRole(role);
    else
        widget->setProperty(kRoleProperty, int(role));
}

void nameByLabel(QLabel* label, QWidget* control)
{
    if (!label || !control)
        return;
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

void exposePaintedOptions(QWidget* control, std::function<std::vector<PaintedOption>()> options)
{
    if (!control)
        return;
    installKitAccessibility();
    delete optionSourceOf(control);
    new OptionSource(std::move(options), control);
}

} // namespace orv
