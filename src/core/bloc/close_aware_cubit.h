#pragma once

#include "core/bloc/cubit.h"

namespace velmora {

// Base of the method-driven holders: an answer that arrives after the screen closed
// its holder is simply dropped, with no warning.
template <typename S>
class CloseAwareCubit : public Cubit<S> {
public:
    using Cubit<S>::Cubit;

    void emit(S next) override
    {
        if (this->isClosed())
            return;
        Cubit<S>::emit(std::move(next));
    }
};

} // namespace velmora
