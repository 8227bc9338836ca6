#pragma once
// The non-breakout subtotal page: everything of the estimate but its tracked breakout.
#include "totals/TMpage.h"

class TPFNTotalPage : public TBreakoutTotalPage {
    Q_OBJECT
public:
    static TPFNTotalPage *CreateForTotalPage(TPFTotalPage *owner);

protected:
    explicit TPFNTotalPage(TPFTotalPage *owner);
    void Fill() override;
};
