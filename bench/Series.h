/*
 * Keeps the non-negative figures of repeated runs and reports them as min / median / max with a
 * unit, or n/a when none were kept.
 */
#pragma once
// Figures of repeated runs: a negative one (not measured) is left out.
#include <QList>
#include <QString>
#include <algorithm>

struct Series {
    QList<double> v;
    void add(double x) { if (x >= 0) v << x; }
    double median() const
    {
        // With nothing kept, -1 is returned: the same mark as a figure not measured.
        if (v.isEmpty())
            return -1;
        QList<double> s = v;
        std::sort(s.begin(), s.end());
        // An odd count takes the middle value; an even one averages the two middle values, e.g.
        // {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    QString text(const char *unit) const
    {
        if (v.isEmpty())
            return QStringLiteral("   n/a");
        return QStringLiteral("%1 / %2 / %3 %4")
            .arg(*std::min_element(v.begin(), v.end()), 6, 'f', 1)
            .arg(median(), 6, 'f', 1)
            .arg(*std::max_element(v.begin(), v.end()), 6, 'f', 1)
            .arg(QLatin1String(unit));
    }
};
