#pragma once

#include <QWidget>

class TframeBrowse;

// The test page: multiple-choice tests and the listening exercise.
class TframeTest : public QWidget {
    Q_OBJECT
public:
    explicit TframeTest(QWidget* AOwner);
    ~TframeTest() override;

    TframeBrowse* Browser() const { return FBrowse; }
    void SetBrowser(TframeBrowse* AValue) { FBrowse = AValue; }

private:
    TframeBrowse* FBrowse = nullptr;
};
