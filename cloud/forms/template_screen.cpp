/*
 * Keeps two process-wide hooks in function-local statics, which are built on first use, so a
 * library may install one before this file's other code has run.
 */
#include "cloud/forms/template_screen.h"

#include <utility>

namespace kv {

namespace {

TTemplateScreenFactory& InstalledScreenFactory() {
    static TTemplateScreenFactory factory;
    return factory;
}

TThreadFormShower& InstalledThreadFormShower() {
    static TThreadFormShower shower;
    return shower;
}

} // namespace

TTemplateScreenFactory SetTemplateScreenFactory(TTemplateScreenFactory AFactory) {
    // The exchange returns the previous factory, which lets a caller put it back later; before the
    // first installation that is an empty function.
    return std::exchange(InstalledScreenFactory(), std::move(AFactory));
}

const TTemplateScreenFactory& TemplateScreenFactory() {
    return InstalledScreenFactory();
}

TThreadFormShower SetThreadFormShower(TThreadFormShower AShower) {
    return std::exchange(InstalledThreadFormShower(), std::move(AShower));
}

const TThreadFormShower& ThreadFormShower() {
    return InstalledThreadFormShower();
}

} // namespace kv
