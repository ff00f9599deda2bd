// Reflect: what a class header needs to declare the table of its scene values
// and operations (`static void reflect(eng::ClassBuilder<T>& c);`) without the
// JSON library. The source that fills the table includes ClassBuilder.h.
#pragma once

#include "platform/core/ClickAction.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Resources.h"

namespace eng {

template <class T>
class ClassBuilder;
// The table of a plain record kept in a component's list field.
template <class T>
class RecordBuilder;

}  // namespace eng
