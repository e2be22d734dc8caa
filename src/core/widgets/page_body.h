#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orv {

class Qv2ErrorState;

// The body of a page whose data loads: one of loading, refused, error with a
// retry, or the loaded content, and only that one shown. The loading,
// refused and error views are made again for each change and freed after it
// (hidden and taken out first, so a restyle walk never meets a freed widget,
// and at the latest with the body).
// The loaded content stays while the page loads again or shows an error, so
// showing the same content again keeps its scroll; a refusal or other
// content frees it.
class PageBody : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, refused, error, loaded };

    explicit PageBody(QWidget* parent = nullptr);
    ~PageBody() override;

    // The centred spinner of the loading view takes this object name.
    void setSpinnerName(const QString& name) { spinnerName_ = name; }
    // A page with its own placeholder (a skeleton) makes it here instead.
    void setLoadingView(std::function<QWidget*(QWidget* parent)> make) { makeLoading_ = std::move(make); }
    // Or keeps one, made once, whose motion runs on through every change.
    void setLoadingView(QWidget* view);

    void showLoading();
    // The page's notice for a refused access.
    void showRefused(QWidget* notice);
    // The error view with its retry: a tap shows loading and emits
    // retryRequested, once.
    Qv2ErrorState* showError(const QString& title, const QString& message);
    // For a page that frames the error view its own way: the view, its retry
    // wired as above, then the frame holding it shown as the error.
    Qv2ErrorState* errorView(const QString& title, const QString& message, QWidget* parent,
                             std::optional<bool> dark = std::nullopt);
    void showError(QWidget* frame);
    void showLoaded(QWidget* content);
    // Nothing at all, the loaded content freed too.
    void clear();

    State state() const { return state_; }
    // The view shown.
    QWidget* current() const { return current_; }
    // The loaded content, shown or kept.
    QWidget* loaded() const { return loaded_; }

    // The centred progress spinner of a loading view.
    static QWidget* spinner(const QString& name, QWidget* parent);

Q_SIGNALS:
    void retryRequested();

private:
    void show(QWidget* view, State state);
    void discard(QWidget* view);

    QVBoxLayout* column_;
    QString spinnerName_;
    std::function<QWidget*(QWidget*)> makeLoading_;
    QPointer<QWidget> current_;
    QPointer<QWidget> loaded_;
    QPointer<QWidget> keptLoading_;
    State state_ = State::empty;
};

} // namespace orv
