#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace eng {

Scene& Component::scene() const { return object_->scene(); }

void Component::start(Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  h.resume();  // runs up to the first wait
  // A routine that never waited is freed here; the scene never holds it.
  if (h.done()) {
    h.destroy();
    return;
  }
  scene().add_routine(*this, h);
}

}  // namespace eng
