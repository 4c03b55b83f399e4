#pragma once
// TForm_FFM_Starter: the splash full design shows while the designer window
// builds its editors: borderless, 320 by 180, on top, "Initializing".

#include "platform/ui/form.h"

namespace kv {

class TForm_FFM_Starter : public TForm {
    KV_OBJECT(TForm_FFM_Starter, TForm)
public:
    TForm_FFM_Starter();
};

} // namespace kv
