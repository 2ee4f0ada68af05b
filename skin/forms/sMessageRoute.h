// The rows of a message table. A row decodes its message once (Unpack, none for a message without
// arguments) and hands the arguments to its owner's handler, with the reply when the handler answers
// or runs the saved procedure itself. A handler that returns bool answers whether it handled the
// message: one that did not leaves it to the table's next row of the same message, and after the last
// to the saved procedure; a handler that returns nothing handled it.
#pragma once
#include <type_traits>

#include "skin/forms/sMessageArgs.h"

template <class Member>
struct TskHandlerOwner;
template <class R, class C, class... A>
struct TskHandlerOwner<R (C::*)(A...)> {
  using Type = C;
};

// What a table of the owner's rows holds.
template <class Owner>
using TskRouteOf = bool (*)(Owner&, TskMessageReply&);

template <class Owner>
struct TskRouteEntry {
  UINT Msg;
  TskRouteOf<Owner> Handle;
};

template <auto Handler, auto Unpack = nullptr>
bool Route(typename TskHandlerOwner<decltype(Handler)>::Type& owner, TskMessageReply& reply) {
  using O = typename TskHandlerOwner<decltype(Handler)>::Type&;
  auto call = [&]() -> decltype(auto) {
    if constexpr (std::is_null_pointer_v<decltype(Unpack)>) {
      if constexpr (std::is_invocable_v<decltype(Handler), O, TskMessageReply&>) return (owner.*Handler)(reply);
      else return (owner.*Handler)();
    } else {
      const TMessage& message = reply.Message();
      using Args = decltype(Unpack(message));
      if constexpr (std::is_invocable_v<decltype(Handler), O, Args, TskMessageReply&>)
        return (owner.*Handler)(Unpack(message), reply);
      else return (owner.*Handler)(Unpack(message));
    }
  };
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return true;
  } else {
    return call();
  }
}

// A row of a part of the owner (a member object with handlers of its own): the part's handler takes
// the message as Route hands it.
template <class Member>
struct TskPartOwner;
template <class P, class C>
struct TskPartOwner<P C::*> {
  using Type = C;
};

template <auto Part, auto Handler, auto Unpack = nullptr>
bool RouteToPart(typename TskPartOwner<decltype(Part)>::Type& owner, TskMessageReply& reply) {
  return Route<Handler, Unpack>(owner.*Part, reply);
}

// The saved procedure runs first, then the handler (which may still change the answer).
template <auto Handler, auto Unpack = nullptr>
bool AfterDefault(typename TskHandlerOwner<decltype(Handler)>::Type& owner, TskMessageReply& reply) {
  reply.CallDefault();
  Route<Handler, Unpack>(owner, reply);
  return true;
}

// Rows that need no handler: the answer 0 or 1, the message taken with the answer it has, or the
// saved procedure alone.
template <class Owner>
bool AnswerZero(Owner&, TskMessageReply& reply) {
  reply.Answer(0);
  return true;
}
template <class Owner>
bool AnswerOne(Owner&, TskMessageReply& reply) {
  reply.Answer(1);
  return true;
}
template <class Owner>
bool Consume(Owner&, TskMessageReply&) {
  return true;
}
// The saved procedure alone: none of the owner's own handling.
template <class Owner>
bool DefaultOnly(Owner&, TskMessageReply& reply) {
  reply.CallDefault();
  return true;
}

// The first row of the reply's message whose handler handles it; false when none does.
template <class Owner, size_t N>
bool RouteThroughTable(const TskRouteEntry<Owner> (&table)[N], Owner& owner, TskMessageReply& reply) {
  const UINT msg = reply.Message().Msg;
  for (const TskRouteEntry<Owner>& entry : table)
    if (entry.Msg == msg && entry.Handle(owner, reply)) return true;
  return false;
}
