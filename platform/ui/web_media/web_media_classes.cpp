/*
 * Lists the class references of both controls in one static vector, built on the first call.
 */
#include "platform/ui/web_media/web_media_classes.h"

#include "platform/ui/web_media/media_player.h"
#include "platform/ui/web_media/web_browser.h"

namespace kv {

const std::vector<TClass>& WebMediaClasses() {
    static const std::vector<TClass> classes = {TWebBrowser::StaticClass(), TMediaPlayer::StaticClass()};
    return classes;
}

} // namespace kv
