/*
 * Turns a numbered transition type and direction into a BXTransition that names its kind and
 * direction, while its length and timing keep the struct's defaults.
 */
#include "Source/Category/BXAnimationUtil.h"

BXTransition BXAnimationUtil::getAnimation(int type, int subtype)
{
    BXTransition t;
    // Types 2 to 12 each pick a named kind, and any other number, 0 and 1 included, falls through
    // to fade.
    switch (type) {
    case 2: t.type = QStringLiteral("push"); break;
    case 3: t.type = QStringLiteral("reveal"); break;
    case 4: t.type = QStringLiteral("moveIn"); break;
    case 5: t.type = QStringLiteral("cube"); break;
    case 6: t.type = QStringLiteral("suckEffect"); break;
    case 7: t.type = QStringLiteral("oglFlip"); break;
    case 8: t.type = QStringLiteral("rippleEffect"); break;
    case 9: t.type = QStringLiteral("pageCurl"); break;
    case 10: t.type = QStringLiteral("pageUnCurl"); break;
    case 11: t.type = QStringLiteral("cameraIrisHollowOpen"); break;
    case 12: t.type = QStringLiteral("cameraIrisHollowClose"); break;
    default: t.type = QStringLiteral("fade"); break;
    }
    // Subtypes 1 to 3 pick a direction and anything else gives fromLeft, so (9, 2) gives pageCurl
    // fromRight.
    switch (subtype) {
    case 1: t.subtype = QStringLiteral("fromBottom"); break;
    case 2: t.subtype = QStringLiteral("fromRight"); break;
    case 3: t.subtype = QStringLiteral("fromTop"); break;
    default: t.subtype = QStringLiteral("fromLeft"); break;
    }
    return t;
}
