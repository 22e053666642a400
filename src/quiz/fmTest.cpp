#include "quiz/fmTest.h"

TframeTest::TframeTest(QWidget* AOwner) : QWidget(AOwner) {
    setObjectName(QStringLiteral("frameTest"));
}

TframeTest::~TframeTest() = default;
