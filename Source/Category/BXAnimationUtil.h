#pragma once
#include <QString>

// A transition chosen by number: its kind, direction, length and timing.
struct BXTransition {
    QString type;    // "fade", "push", "reveal", "moveIn", "cube", "suckEffect", ...
    QString subtype; // "fromLeft", "fromBottom", "fromRight", "fromTop"
    double duration = 0.55;
    QString timing = QStringLiteral("easeInEaseOut");
};

class BXAnimationUtil
{
public:
    static BXTransition getAnimation(int type, int subtype);
};
