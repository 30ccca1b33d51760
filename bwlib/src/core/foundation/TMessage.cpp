/*
 * Provides the message factory and matches a class identifier given as function pointer or as
 * integer.
 */
#include "core/foundation/TMessage.h"

namespace KS50 {

TMessage* TMessage::Create() { return new TMessage(kGeneric, str(), nullptr); }

bool TMessage::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TMessage>(); }

bool TMessage::IsKindOf(TClassIdInt id) const { return id == AsClassIdInt(ClassIdOf<TMessage>()); }

}  // namespace KS50
