/*
 * Maps a write's rel to the sentence a user sees when that write's answer never came. Two tables,
 * each built once on first use, hold the sentences: one for writes whose result shows on another
 * screen, one for quiet writes sent from a form. outcomeText looks in the first, then the second,
 * then falls back to one general sentence. isOutcomeText checks a text against all three, and
 * quietWriteTold asks only the quiet table.
 */
#include "BaseLib/Service/requestTools/BXOutcomeText.h"

#include <QHash>

namespace BXUnknownWrites {

namespace {
// Every rel in the list gets the same text; a rel put twice keeps the later text, since
// QHash::insert replaces.
void put(QHash<QString, QString> &m, std::initializer_list<const char *> rels, const char *text)
{
    for (const char *rel : rels)
        m.insert(QString::fromLatin1(rel), QString::fromUtf8(text));
}

const QHash<QString, QString> &texts()
{
    // The lambda runs once, on the first call, because a function-local static is initialised only
    // once.
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> m;
        put(m, {"article.add"}, "发布结果未知，请转到荟页查看");
        put(m, {"magazine.add"}, "创建结果未知，请转到荟页查看");
        put(m, {"article.add_to_magazine"}, "收入结果未知，请转到荟页查看");
        put(m, {"article.edit"}, "保存结果未知，请转到荟页查看");
        put(m, {"magazine.edit"}, "保存结果未知，请转到荟页查看");
        put(m, {"article.delete", "magazine.delete"}, "删除结果未知，请转到荟页查看");
        put(m, {"article.comment_add"}, "评论结果未知，请在评论列表查看");
        put(m, {"article.comment_delete"}, "删除结果未知，请在评论列表查看");
        put(m, {"my.message_delete"}, "删除结果未知，请在消息列表查看");
        put(m, {"magazine.subscribe", "magazine.unsubscribe", "special.subscribe", "special.unsubscribe"},
            "订阅结果未知，请在我的订阅查看");
        put(m, {"user.follow", "user.unfollow"}, "关注结果未知，请在我的关注查看");
        put(m, {"article.like", "article.unlike"}, "点赞结果未知，请在文章页查看");
        put(m, {"article.recommend", "article.author_recommend", "article.author_not_recommend"}, "推荐结果未知，请在文章页查看");
        put(m, {"special.commit"}, "投稿结果未知，请在专题页查看");
        put(m, {"my.edit"}, "保存结果未知，请在“我的”页查看");
        put(m, {"account.login", "account.login_by_open"}, "登录结果未知，请在“我的”页查看");
        put(m, {"account.register"}, "注册结果未知，请在“我的”页查看");
        put(m, {"account.logout"}, "退出结果未知，请在“我的”页查看");
        return m;
    }();
    return t;
}

// The quiet writes a user sends from a form: no read tells whether the service took them.
const QHash<QString, QString> &quietTexts()
{
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> m;
        put(m, {"account.change_pwd"}, "修改结果未知，请用新密码登录确认");
        put(m, {"account.forget_password"}, "重置结果未知，请用新密码登录确认");
        put(m, {"account.get_code"}, "验证码发送结果未知，请留意短信");
        put(m, {"main.feedback"}, "反馈结果未知，我们可能已经收到");
        put(m, {"article.report", "magazine.report", "special.report"}, "举报结果未知，我们可能已经收到");
        return m;
    }();
    return t;
}
}

QString outcomeText(const QString &rel)
{
    QString text = texts().value(rel);
    if (text.isEmpty())
        text = quietTexts().value(rel);
    // A rel in neither table, empty included, gets the general sentence, so the result is never
    // empty.
    return text.isEmpty() ? QStringLiteral("操作结果未知，请稍后刷新查看") : text;
}

bool isOutcomeText(const QString &text)
{
    if (text.isEmpty())
        return false;
    // An empty rel is in neither table, so this compares against the general sentence.
    if (text == outcomeText(QString()))
        return true;
    // Compares against every value of the table, since the text alone does not say which rel it
    // came from.
    for (const QString &t : texts())
        if (t == text)
            return true;
    for (const QString &t : quietTexts())
        if (t == text)
            return true;
    return false;
}

bool quietWriteTold(const QString &rel)
{
    // A rel found only in texts() gives false here.
    return quietTexts().contains(rel);
}

}
