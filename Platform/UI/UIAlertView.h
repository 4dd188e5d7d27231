#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <functional>

class QWidget;
class UIView;
class UIViewController;
class UIAlertView;
class UIActionSheet;

class UIAlertViewDelegate
{
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView *alert, int index) = 0;
};

class UIActionSheetDelegate
{
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet *sheet, int index) = 0;
};

// What alerts and sheets share: buttons by index, a card over the window, and a
// registry of the visible ones so that tests read and press them.
class UIButtonPanel : public QObject
{
    Q_OBJECT
public:
    QString title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int i) const { return m_buttons.value(i); }
    QStringList buttonTitles() const { return m_buttons; }
    int addButtonWithTitle(const QString &t);
    int cancelButtonIndex() const { return m_cancel; }
    // What Escape presses: the button set here, else the one reading "取消", else
    // the cancel button, else an only button; -1: none (Escape does nothing).
    int escapeButtonIndex() const;
    void setEscapeButtonIndex(int index) { m_escape = index; }
    // What Enter presses (alerts only): an only button, else the first that is not
    // Escape's (Escape's when the panel is marked safeDefault); -1: none.
    virtual int defaultButtonIndex() const { return -1; }
    // A confirmation whose yes may duplicate or destroy something: Enter takes the safe answer,
    // Escape's, so a habit of pressing Enter never says yes.
    void setSafeDefault(bool safe) { m_safeDefault = safe; }
    bool safeDefault() const { return m_safeDefault; }
    bool isVisible() const { return m_card != nullptr; }
    // The card on screen (nullptr while not shown).
    QWidget *panelView() const;

    // Presses a button: the delegate hears of it, then the panel closes and frees itself.
    void dismissWithClickedButtonIndex(int index, bool animated = true);

    // A panel belongs to the screen the user looks at when it is shown: when that screen is covered
    // (a push, a presentation, a link opened over it, another tab) or leaves, the panel goes with it,
    // answered as by Escape (unanswered when Escape presses nothing), so its buttons never act on the
    // screen that came over it; a screen freed without leaving takes it along unanswered. One that
    // belongs to the application (a push message, a version prompt) is marked before it is shown
    // and stays whatever screen comes or goes, until it is answered.
    void setBelongsToApplication(bool application) { m_application = application; }
    bool belongsToApplication() const { return m_application; }

    // Every alert and sheet on screen, oldest first.
    static QList<UIButtonPanel *> visiblePanels();
    static UIButtonPanel *topPanel();

signals:
    void clicked(int index);

protected:
    explicit UIButtonPanel(QObject *parent = nullptr);
    ~UIButtonPanel() override;
    virtual void notifyClick(int index) = 0;
    virtual QWidget *buildCard(QWidget *overlay) = 0;
    void showOn(QWidget *host);
    QString m_title;
    QStringList m_buttons;
    int m_cancel = -1;
    int m_destructive = -1;
    int m_escape = -1;
    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_card;
    bool m_closing = false;
    bool m_application = false;
    bool m_safeDefault = false;

private:
    void belongTo(UIViewController *screen);
};

// The centred alert: title, message, cancel button at index 0 (when given), others after.
class UIAlertView : public UIButtonPanel
{
    Q_OBJECT
public:
    UIAlertView(const QString &title, const QString &message, UIAlertViewDelegate *delegate,
                const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
    QString message() const { return m_message; }
    void setMessage(const QString &m) { m_message = m; }
    UIAlertViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(UIAlertViewDelegate *d) { m_delegate = d; }
    // On the key window, over everything.
    void show();

    int defaultButtonIndex() const override;

    static QList<UIAlertView *> visibleAlerts();
    static UIAlertView *topAlert();

protected:
    void notifyClick(int index) override;
    QWidget *buildCard(QWidget *overlay) override;

private:
    QString m_message;
    UIAlertViewDelegate *m_delegate = nullptr;
};

// The sheet from the bottom: destructive button first, then the others, cancel last.
class UIActionSheet : public UIButtonPanel
{
    Q_OBJECT
public:
    UIActionSheet(const QString &title, UIActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                  const QString &destructiveButtonTitle, const QStringList &otherButtonTitles = {});
    UIActionSheetDelegate *delegate() const { return m_delegate; }
    void setDelegate(UIActionSheetDelegate *d) { m_delegate = d; }
    int destructiveButtonIndex() const { return m_destructive; }
    void showInView(QWidget *view);

    static QList<UIActionSheet *> visibleSheets();
    static UIActionSheet *topSheet();

protected:
    void notifyClick(int index) override;
    QWidget *buildCard(QWidget *overlay) override;

private:
    UIActionSheetDelegate *m_delegate = nullptr;
};
