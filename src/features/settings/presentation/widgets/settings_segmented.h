#pragma once
#include "core/async/subscription.h"
#include "core/print/paper_size.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace orv {

class LocaleCubit;
class ThemeCubit;

// A row of pill buttons 32 high, 4 apart: the selected one filled accent
// green with white text, the others outlined with a hover fill. A tap on any
// pill, the selected one too, reports its index.
class SettingsSegmentedBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kGap = 4;

    explicit SettingsSegmentedBase(QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    int count() const { return int(labels_.size()); }
    QString label(int index) const { return labels_.value(index); }
    QRect pillRect(int index) const;
    void tap(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void setOptions(QStringList labels, int selected);
    void setSelectedIndex(int index);
    virtual void choose(int index) = 0;

    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    int pillWidth(int index) const;
    int indexAt(const QPoint& pos) const;

    QStringList labels_;
    int selected_ = -1;
    int hovered_ = -1;
};

// The switch over any value type: (value, label) options and the current
// value; a choice calls onChanged with its value.
template <typename T>
class SettingsSegmented : public SettingsSegmentedBase {
public:
    using Option = std::pair<T, QString>;

    SettingsSegmented(T value, QList<Option> options, std::function<void(T)> onChanged, QWidget* parent = nullptr)
        : SettingsSegmentedBase(parent), options_(std::move(options)), onChanged_(std::move(onChanged))
    {
        setOptionsKeepingValue(value);
    }

    void setValue(T value) { setSelectedIndex(indexOf(value)); }
    void setLabels(QList<Option> options, T value)
    {
        options_ = std::move(options);
        setOptionsKeepingValue(value);
    }

protected:
    void choose(int index) override
    {
        if (index >= 0 && index < options_.size() && onChanged_)
            onChanged_(options_[index].first);
    }

private:
    int indexOf(const T& value) const
    {
        for (int i = 0; i < options_.size(); ++i) {
            if (options_[i].first == value)
                return i;
        }
        return -1;
    }
    void setOptionsKeepingValue(const T& value)
    {
        QStringList labels;
        for (const auto& o : options_)
            labels << o.second;
        setOptions(labels, indexOf(value));
    }

    QList<Option> options_;
    std::function<void(T)> onChanged_;
};

// "English" / "العربية", each in its own script; follows and sets LocaleCubit.
class LanguageSegmented : public SettingsSegmented<QString> {
public:
    explicit LanguageSegmented(LocaleCubit& locale, QWidget* parent = nullptr);

private:
    Subscription sub_;
};

// Light / Dark; follows and sets ThemeCubit.
class ThemeSegmented : public SettingsSegmented<bool> {
public:
    explicit ThemeSegmented(ThemeCubit& theme, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;

private:
    void relabel();
    ThemeCubit* theme_;
    Subscription sub_;
};

// A5 / A4 after the remembered paper size (A5 while none is stored); reads
// it once when first shown and follows the service's value.
class PaperSizeSegmented : public SettingsSegmented<PaperSize> {
public:
    explicit PaperSizeSegmented(std::shared_ptr<PaperSizeService> service, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::shared_ptr<PaperSizeService> service_;
    Subscription sub_;
    bool read_ = false;
};

} // namespace orv
