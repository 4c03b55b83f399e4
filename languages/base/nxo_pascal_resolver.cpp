// The name resolver: turns the name of every call, value and assignment
// target into instructions. A name is a variable, a routine of the unit, a
// property or method of a registered class, of a default instance or of a
// with object, a class, a class cast or a special identifier. Members are
// bound when compiling where the class of the object is known, and left to
// the running code where it is not (the generic class). Argument lists pass
// plain variables by reference until the callee is known, and the pushes
// are settled then.

#include "languages/base/nxo_pascal_script.h"

#include "engine/class_registry.h"
#include "engine/scripter.h"

namespace kv {

// ---------------------------------------------------------------- argument and index lists

void TsxNXOPascalScript::BeforeArgList(TNoTerminalNode* node) {
    // Runs before the arguments are scanned. Each argument resolves names of its own, and
    // ResolveName resets FCurrentClass for every name that is no member: in Obj.Foo(Other.X) the
    // class of Obj would be lost before Foo is looked up. The context is therefore stacked here
    // and taken back in AfterArgList.
    TArgListContext saved;
    saved.PushVarList = FPushVarList;
    saved.HasArguments = node->Count() > 0;
    if (saved.HasArguments) {
        saved.CurrentClass = FCurrentClass;
        saved.IsClassReference = FIsClassReference;
        saved.ByRefArgMask = FByRefArgMask;
        FByRefArgMask.Clear();
    }
    // An empty list is stacked too, because AfterArgList pops one context per call. HasArguments
    // tells it whether the class and mask fields were filled in.
    FArgListContexts.push_back(std::move(saved));
    FPushVarList = NewPushVarList();
}

void TsxNXOPascalScript::AfterArgList(TNoTerminalNode*) {
    if (FArgListContexts.empty()) return;
    TArgListContext saved = std::move(FArgListContexts.back());
    FArgListContexts.pop_back();
    if (saved.HasArguments) {
        // The mask of the finished list is handed on under another name before the outer list's
        // mask returns. MissingByRefArgument reads it when the name in front of the list is
        // resolved.
        FLastByRefArgMask = FByRefArgMask;
        FByRefArgMask = std::move(saved.ByRefArgMask);
        FIsClassReference = saved.IsClassReference;
        FCurrentClass = saved.CurrentClass;
    }
    // In Foo(Bar(X)) the push of X belongs to Bar's list. That list becomes the last one here, and
    // later pushes go to Foo's list again.
    FLastPushVarList = FPushVarList;
    FPushVarList = saved.PushVarList;
}

// Index expressions may contain calls, and resolving one ends by clearing FLastPushVarList. In
// Foo(X)[Bar(Y)] the pushes collected for Foo must outlive Bar, so they are stacked along with the
// class. The test for an empty node has to stay the same here and in AfterIndexing, or the stack
// gets out of step.
void TsxNXOPascalScript::BeforeIndexing(TNoTerminalNode* node) {
    if (node->Count() == 0) return;
    FIndexingContexts.push_back({FCurrentClass, FIsClassReference, FLastPushVarList, FLastByRefArgMask});
}

void TsxNXOPascalScript::AfterIndexing(TNoTerminalNode* node) {
    if (node->Count() == 0 || FIndexingContexts.empty()) return;
    TIndexingContext saved = std::move(FIndexingContexts.back());
    FIndexingContexts.pop_back();
    FCurrentClass = saved.CurrentClass;
    FIsClassReference = saved.IsClassReference;
    FLastPushVarList = saved.LastPushVarList;
    FLastByRefArgMask = std::move(saved.LastByRefArgMask);
}

// ---------------------------------------------------------------- resolving

void TsxNXOPascalScript::ResolveName(TNoTerminalNode* codeNode, TDataOperation operation) {
    // The steps are: gather the context from the nodes around codeNode, find what the name stands
    // for, then emit by kind. The name is taken off the identifier stack once per call, before
    // anything can fail, so the stack stays in step even when the name is unknown.
    const TsxRuleMap& r = Rules();
    TNameContext ctx;
    ctx.CodeNode = codeNode;
    ctx.Node = codeNode->ParentNode();
    ctx.Name = PopStackAsString(stIdentifierList);
    ctx.Operation = operation;
    int codeIndex = -1;
    for (int i = 0; i < ctx.Node->Count(); ++i) {
        TNoTerminalNode* child = ctx.Node->Items(i);
        if (child == codeNode) {
            codeIndex = i;
        } else if (IsRule(child, r.ArgList)) {
            ctx.ArgListNode = child;
            for (TNoTerminalNode* e : child->Nodes())
                if (IsRule(e, r.Expression)) ++ctx.ArgCount;
            // Foo() has no expressions but its list has text, so it counts as having parentheses.
            // FindName then skips variables and properties for it, as it does for Foo(1).
            ctx.HasParentheses = ctx.ArgCount > 0 || !child->InputToken().isEmpty();
        } else if (IsRule(child, r.Indexing)) {
            for (TNoTerminalNode* e : child->Nodes())
                if (IsRule(e, r.Expression)) ++ctx.IndexCount;
        }
    }
    const TNoTerminalNode* parent = ctx.Node->ParentNode();
    // A member's node lies inside a node of its own kind: in A.B the node of B sits in the node of
    // A. AcceptIdentifier relies on the same nesting.
    ctx.IsMember = parent && parent->NoTerminalIndex() == ctx.Node->NoTerminalIndex();
    // Whatever comes after codeNode among its siblings is the next member; the argument and index
    // lists do not count by themselves.
    ctx.FollowedByMember = codeIndex >= 0 && codeIndex + 1 < ctx.Node->Count();
    // A first name starts without a class. A member keeps FCurrentClass as the name before it left
    // it, which is how the class travels along A.B.C.
    if (!ctx.IsMember) {
        FCurrentClass = nullptr;
        FIsClassReference = false;
    }

    // The scripter's handler of unknown names may declare the name; true
    // when it asks to look again.
    const auto askScripter = [&](bool newClause) {
        // The current class goes along with the counts, so a handler can tell an unknown member
        // from an unknown first name. The caller looks the name up once more at most, so a handler
        // that keeps asking for a repeat cannot cause an endless loop.
        if (!Scripter()) return false;
        TElementContext element;
        element.HasArgList = ctx.HasParentheses;
        element.HasUpnode = ctx.IsMember;
        element.HasSubNode = ctx.FollowedByMember;
        element.IsNewClause = newClause;
        element.Operation = ctx.Operation;
        element.ArgCount = ctx.ArgCount;
        element.IdxCount = ctx.IndexCount;
        element.RepeatChecking = false;
        element.ElementName = ctx.Name;
        element.CurrentClass = FCurrentClass;
        Scripter()->DoUnknownElement(element);
        return element.RepeatChecking;
    };
    TNameTarget target;
    if (IsRule(ctx.Node, r.NewCall)) {
        // Only a class can follow "new": nothing else is looked up.
        if (!FindNewClass(ctx, target) && askScripter(true)) FindNewClass(ctx, target);
        if (target.Kind == TNameKind::nkNone)
            ErrorAtScan(
                QStringLiteral("Unknown class or create method not found in class: '%1'").arg(ctx.Name));
    } else {
        target = FindName(ctx);
        if (target.Kind == TNameKind::nkNone && askScripter(false)) target = FindName(ctx);
    }
    if (target.Kind == TNameKind::nkNone && !IsRule(ctx.Node, r.NewCall)) {
        // Without OptionExplicit a plain assignment inside a routine declares its target: Total :=
        // 0 creates Total. Total(1) := 0, Total.X := 0 or a mere reading of Total does not, and
        // the name is reported.
        const bool plainTarget =
            ctx.Operation == doWrite && !ctx.HasParentheses && !ctx.IsMember && !ctx.FollowedByMember;
        if (plainTarget && Scripter() && !Scripter()->OptionExplicit && CurrentRoutine()) {
            target.Variable = DeclareScriptVariable(ctx.Name, -1, moNone, false, codeNode->InputInitialPos());
            target.Kind = TNameKind::nkVariable;
        } else {
            ReportUnknownName(ctx);
        }
    }

    // Indexes after an object whose class has a default property go to
    // that property: they wait on the temporary stack while the object is
    // read.
    TNameContext element = ctx;
    TsxClass* defaultClass = nullptr;
    TsxProperty* defaultProperty = nullptr;
    if (ctx.IndexCount > 0) {
        defaultClass = DefaultPropertyClass(ctx, target);
        defaultProperty = defaultClass ? defaultClass->DefaultProperty() : nullptr;
    }
    if (defaultProperty) {
        const int count = defaultProperty->IndexCount();
        // FindWithMember has already emitted the instruction for the with object. It is unlinked
        // and appended again so that the saving of the indexes comes before the object, as it does
        // in the other branch.
        if (target.WithObject && LastInstruction() == target.WithObject) {
            TSimplifiedCode* with = UnlinkLastInstruction();
            Emit(inSaveStackValue)->vInteger = count;
            AppendInstruction(with);
        } else {
            Emit(inSaveStackValue)->vInteger = count;
        }
        // Indexes beyond those of the default property belong to the object's own name. With a
        // default property of one index, A[1, 2] leaves one for A and A[1] leaves none.
        element.IndexCount = std::max(0, element.IndexCount - count);
        // This turns the access into a read even for an assignment: List[0] := V reads List and
        // then writes its default property.
        element.FollowedByMember = true;
    }

    switch (target.Kind) {
    case TNameKind::nkVariable: EmitVariable(element, target.Variable); break;
    case TNameKind::nkRoutine: EmitRoutineCall(element, target.Routine); break;
    case TNameKind::nkProperty: EmitProperty(element, target); break;
    case TNameKind::nkMethod: EmitMethod(element, target, defaultProperty != nullptr); break;
    case TNameKind::nkClass:
        // Before a member the class emits nothing and only sets the state for the next name, which
        // is then looked up among the class members. Standing alone, the class itself is pushed as
        // a value.
        if (element.FollowedByMember) {
            FCurrentClass = target.Class;
            FIsClassReference = true;
        } else {
            TSimplifiedCode* c = Emit(inPushClass);
            c->vInteger = target.Class->Index();
            c->vString = ctx.Name;
        }
        break;
    case TNameKind::nkClassCast:
        // The argument stands for the object; a variable passed alone is
        // read as a value, never kept as a reference to its slot.
        SettleByRefPushes(nullptr, nullptr);
        // No instruction is emitted for this form of cast: the argument's push stays as the
        // object, and just the class used for the following members changes. AsClass, in contrast,
        // emits inCastClass.
        FCurrentClass = target.Class;
        FIsClassReference = false;
        break;
    case TNameKind::nkSpecialValue: {
        TSimplifiedCode* c = Emit(inPushConst);
        c->vByte = std::uint8_t(FProfile->SpecialValues[std::size_t(target.Special)].ConstIndex);
        c->vString = FProfile->SpecialValues[std::size_t(target.Special)].Name;
        break;
    }
    case TNameKind::nkSpecialCall:
        EmitSpecialCall(FProfile->SpecialCalls[std::size_t(target.Special)].Kind);
        break;
    case TNameKind::nkNone: break;
    }
    // Cleared so that a following name without an argument list finds nothing to settle and does
    // not touch the pushes of this one.
    ReleasePushVarList(FLastPushVarList);
    FLastPushVarList = nullptr;

    if (defaultProperty) {
        Emit(inLoadStackValue)->vInteger = defaultProperty->IndexCount();
        // Reading the object may have left another class, for example the generic one when object
        // resolution is deferred. The default property has to be emitted against the class that
        // declares it.
        FCurrentClass = defaultClass;
        FIsClassReference = false;
        // The copy comes from ctx, so the original operation applies again: an assignment reaches
        // the setter and a reading the getter. The index count is set to what the property
        // declares, which makes IndexCountMatches succeed.
        TNameContext access = ctx;
        access.Name = defaultProperty->Name();
        access.IndexCount = defaultProperty->IndexCount();
        TNameTarget property;
        property.Kind = TNameKind::nkProperty;
        property.Property = defaultProperty;
        property.Instance = -1;
        EmitProperty(access, property);
    }
}

TsxNXOPascalScript::TNameTarget TsxNXOPascalScript::FindName(const TNameContext& ctx) {
    TNameTarget t;
    // The order of the lookups decides which meaning wins: variables of the routine, globals,
    // routines, with objects, host members, classes and casts, then special names. A local
    // variable therefore hides a property of a with object that has the same name. A name with
    // parentheses is no variable, so the search goes on to something that can be called.
    if (!ctx.HasParentheses && !ctx.IsMember) {
        if (CurrentRoutine()) t.Variable = CurrentRoutine()->VariableByName(ctx.Name);
        if (!t.Variable) t.Variable = ScriptInfo()->Globals().FindByName(ctx.Name);
        if (t.Variable) {
            t.Kind = TNameKind::nkVariable;
            return t;
        }
    }
    // A plain assignment target is no routine call. The name is left for the lookups after this
    // one, such as a property that can be written.
    const bool targetWithoutParentheses =
        ctx.Operation == doWrite && !ctx.HasParentheses && !ctx.FollowedByMember;
    if (!ctx.IsMember && !targetWithoutParentheses) {
        t.Routine = ScriptInfo()->RoutineByName(ctx.Name);
        if (t.Routine) {
            t.Kind = TNameKind::nkRoutine;
            return t;
        }
    }
    // Properties are tried before methods and only without parentheses. FindWithMember emits an
    // instruction when it succeeds, so its result has to be used at once.
    if (!ctx.IsMember && !FCurrentClass) {
        if (!ctx.HasParentheses && FindWithMember(ctx, false, t)) return t;
        if (FindWithMember(ctx, true, t)) return t;
    }
    if (!ctx.HasParentheses && FindHostMember(ctx, false, t)) return t;
    if (FindHostMember(ctx, true, t)) return t;
    if (!ctx.IsMember) {
        // Without parentheses the name is the class itself, which can be read or followed by a
        // member but not assigned to. With exactly one argument it is a cast, as in TFoo(X).
        const bool asClass = !ctx.HasParentheses && (ctx.Operation == doRead || ctx.FollowedByMember);
        const bool asCast = ctx.HasParentheses && ctx.ArgCount == 1;
        if (asClass || asCast) {
            if (TsxClass* cls = FindScripterClass(ctx.Name)) {
                t.Kind = asClass ? TNameKind::nkClass : TNameKind::nkClassCast;
                t.Class = cls;
                return t;
            }
        }
    }
    if (!ctx.HasParentheses && !ctx.FollowedByMember && ctx.Operation != doWrite) {
        // The name is put in upper case and compared exactly, so the names in the profile's tables
        // have to be in upper case to be found. These tables come last: a variable or routine with
        // the same name takes precedence.
        const QString upper = ctx.Name.toUpper();
        if (ctx.Operation == doRead) {
            for (std::size_t i = 0; i < FProfile->SpecialValues.size(); ++i)
                if (FProfile->SpecialValues[i].Name == upper) {
                    t.Kind = TNameKind::nkSpecialValue;
                    t.Special = int(i);
                    return t;
                }
        } else if (ctx.Operation == doExec) {
            for (std::size_t i = 0; i < FProfile->SpecialCalls.size(); ++i)
                if (FProfile->SpecialCalls[i].Name == upper) {
                    t.Kind = TNameKind::nkSpecialCall;
                    t.Special = int(i);
                    return t;
                }
        }
    }
    return t;
}

bool TsxNXOPascalScript::FindNewClass(TNameContext& ctx, TNameTarget& t) {
    // A class without a class method called Create is treated like an unknown class, and the
    // caller reports both with one message.
    TsxClass* cls = FindScripterClass(ctx.Name);
    TsxMethod* create = cls ? cls->ClassMethodByName(QStringLiteral("Create")) : nullptr;
    if (!create) return false;
    // Compiled as a call of the class method, whose result is the object.
    FCurrentClass = cls;
    FIsClassReference = true;
    ctx.Name = create->Name();
    t.Kind = TNameKind::nkMethod;
    t.Method = create;
    t.Instance = -1;
    return true;
}

bool TsxNXOPascalScript::FindWithMember(const TNameContext& ctx, bool method, TNameTarget& t) {
    // The list is walked from the end, so the innermost with wins: in "with A, B do" a member that
    // both have is taken from B. Null entries stand for refused objects and are passed over.
    for (auto it = FWithVariables.rbegin(); it != FWithVariables.rend(); ++it) {
        TsxVariableInfo* v = *it;
        TsxClass* cls = v ? v->DeclaredClass : nullptr;
        if (!cls) continue;
        if (cls == GenericClass()) {
            ErrorAtScan(QStringLiteral("\"With\" clause is not supporting variables yet"));
            continue;
        }
        if (method)
            t.Method = cls->MethodByName(ctx.Name);
        else
            t.Property = cls->PropertyByName(ctx.Name);
        if (!t.Method && !t.Property) continue;
        // Emitted during the lookup, before the member's own call. The instruction is kept in the
        // target because ResolveName may have to move it behind the saving of the indexes.
        TSimplifiedCode* c = Emit(inWithObject);
        c->vInteger = v->VarIndex();
        c->vString = v->VarName;
        t.WithObject = c;
        t.Kind = method ? TNameKind::nkMethod : TNameKind::nkProperty;
        t.Instance = -1;
        FCurrentClass = cls;
        FIsClassReference = false;
        return true;
    }
    return false;
}

// Instance tells where the object comes from: -1 for one given by the code before the member, 0
// and up for the scripter's default instances, -2 and down for the unit's own.
bool TsxNXOPascalScript::FindHostMember(const TNameContext& ctx, bool method, TNameTarget& t) {
    const TNameKind kind = method ? TNameKind::nkMethod : TNameKind::nkProperty;
    if (FCurrentClass) {
        t.Instance = -1;
        // The class of the object is known only when the code runs.
        if (FCurrentClass == GenericClass()) {
            // Both pointers stay null, which makes the emitting methods leave the member to the
            // running code. Since FindName asks for a property first when there are no
            // parentheses, X.Foo counts as a property and X.Foo(1) as a method.
            t.Kind = kind;
            return true;
        }
        if (method)
            t.Method = FIsClassReference ? FCurrentClass->ClassMethodByName(ctx.Name)
                                         : FCurrentClass->MethodByName(ctx.Name);
        else
            t.Property = FIsClassReference ? FCurrentClass->ClassPropertyByName(ctx.Name)
                                           : FCurrentClass->PropertyByName(ctx.Name);
        if (!t.Method && !t.Property) return false;
        t.Kind = kind;
        return true;
    }
    // A member without a class before it must not fall back to the default instances, or an
    // unrelated object's member of the same name would be taken.
    if (ctx.IsMember) return false;
    // Objects whose members need no object before them: the unit's own,
    // then the scripter's.
    const auto find = [&](const TsxObjects* instances) {
        if (!instances) return -1;
        return method ? instances->FindInstanceByMethodName(ctx.Name, t.Method)
                      : instances->FindInstanceByPropertyName(ctx.Name, t.Property);
    };
    int index = find(DefInstances());
    if (index >= 0) {
        // Shifted by two to keep clear of -1 and of the scripter's indexes: index 0 becomes -2,
        // index 1 becomes -3.
        t.Instance = -(index + 2);
    } else {
        index = find(Scripter() ? Scripter()->DefaultInstances() : nullptr);
        if (index < 0) return false;
        t.Instance = index;
    }
    t.Kind = kind;
    return true;
}

void TsxNXOPascalScript::ReportUnknownName(const TNameContext& ctx) {
    const QString& n = ctx.Name;
    // For a member the wording depends on FCurrentClass: null means that what stands before the
    // dot is no object, otherwise the class is there but lacks the member.
    if (ctx.IsMember) {
        if (ctx.HasParentheses)
            ErrorAtScan(FCurrentClass
                            ? QStringLiteral("Unknown member method: '%1'").arg(n)
                            : QStringLiteral("Object required to access member method: '%1'").arg(n));
        else
            ErrorAtScan(FCurrentClass ? QStringLiteral("Unknown member identifier: '%1'").arg(n)
                                      : QStringLiteral("Object required to access member: '%1'").arg(n));
    } else if (ctx.HasParentheses) {
        ErrorAtScan(QStringLiteral("Unknown method or routine: '%1'").arg(n));
    } else {
        ErrorAtScan(QStringLiteral("Unknown identifier or variable is not declared: '%1'").arg(n));
    }
}

TsxClass* TsxNXOPascalScript::DefaultPropertyClass(const TNameContext& ctx, const TNameTarget& t) {
    TsxClass* cls = nullptr;
    // UpdateObjectInfo writes the class into its argument. The scratch variable keeps this early
    // look from changing FCurrentClass, which the real access still needs.
    TsxClass* scratch = nullptr;
    switch (t.Kind) {
    case TNameKind::nkVariable: cls = t.Variable ? t.Variable->DeclaredClass : nullptr; break;
    case TNameKind::nkProperty:
        // The property's own indexes come first. Only when the script gives more than it declares
        // can the rest be meant for the default property of the object it returns.
        if (t.Property && t.Property->DataType() == tkClass && t.Property->IndexCount() < ctx.IndexCount)
            cls = t.Property->UpdateObjectInfo(scratch);
        break;
    case TNameKind::nkMethod:
        if (t.Method && t.Method->ResultDataType() == tkClass) cls = t.Method->UpdateObjectInfo(scratch);
        break;
    default: break;
    }
    return cls && cls != GenericClass() && cls->DefaultProperty() ? cls : nullptr;
}

// ---------------------------------------------------------------- emitting by kind

void TsxNXOPascalScript::EmitVariable(const TNameContext& ctx, TsxVariableInfo* v) {
    // An assignment to A.B reads A and writes B, so a target followed by a member is handled as a
    // read.
    const bool read = ctx.Operation == doRead || ctx.FollowedByMember;
    if (read) {
        // A variable that is the whole of an argument goes by reference
        // until the callee tells whether it takes it so.
        const TNoTerminalNode* expression = ctx.Node->ParentNode();
        // Foo(X) qualifies, since its expression has a single child and lies directly in an
        // argument list. Foo(X + 1) and Foo(X.Y) do not, and X is pushed by value there.
        const TNoTerminalNode* argList = expression ? expression->ParentNode() : nullptr;
        const bool wholeArgument = ctx.IndexCount == 0 && !ctx.FollowedByMember && FPushVarList &&
                                   IsRule(expression, Rules().Expression) && expression->Count() == 1 &&
                                   IsRule(argList, Rules().ArgList);
        TSimplifiedCode* c;
        if (wholeArgument) {
            int position = 0;
            while (position < argList->Count() && argList->Items(position) != expression) ++position;
            c = Emit(v->Global ? inPushGlobalVarByRef : inPushVarByRef);
            // The position is kept in the instruction for the time being. SettleByRefPushes uses
            // it to find the matching parameter and then sets it to zero.
            c->valueInt64 = position;
            FPushVarList->push_back(c);
            FByRefArgMask.Set(position);
        } else if (ctx.IndexCount > 0) {
            c = Emit(v->Global ? inPushGlobalIdxVar : inPushIdxVar);
            c->vByte = std::uint8_t(ctx.IndexCount);
        } else {
            c = Emit(v->Global ? inPushGlobalVar : inPushVar);
        }
        c->vInteger = v->VarIndex();
        c->vString = v->VarName;
        const bool deferred = Scripter() && Scripter()->DeferObjectResolutionOption;
        // A variable without a declared class gets the generic one, so a member after it is still
        // accepted and looked up when the code runs.
        FCurrentClass = v->DeclaredClass && !deferred ? v->DeclaredClass : GenericClass();
        return;
    }
    if (ctx.Operation == doExec) {
        ErrorAtScan(QStringLiteral("Variable '%1' cannot be called as a function or routine").arg(ctx.Name));
        return;
    }
    if (ctx.Operation != doWrite) return;
    if (ctx.IndexCount > 0) {
        // The test for a global comes first, so a var modifier matters only for variables that are
        // not global.
        TSimplifiedCode* c = Emit(v->Global              ? inStoreGlobalIdxVar
                                  : v->Modifier == moVar ? inStoreIdxVarRef
                                                         : inStoreIdxVar);
        c->vByte = std::uint8_t(ctx.IndexCount);
        c->vInteger = v->VarIndex();
        c->vString = v->VarName;
        return;
    }
    EmitStoreVariable(v, false);
}

int TsxNXOPascalScript::MissingByRefArgument(const TNameContext& ctx, const TsxRoutineInfo* routine,
                                             const TsxMethod* method) const {
    // Returns the source position of the first argument that should be a variable but is none, or
    // 0 when there is no such argument; the callers use 0 as "nothing to report".
    // FLastByRefArgMask has a bit for each argument that EmitVariable pushed by reference.
    if (!ctx.ArgListNode) return 0;
    int argIndex = 0;
    for (TNoTerminalNode* e : ctx.ArgListNode->Nodes()) {
        if (!IsRule(e, Rules().Expression)) continue;
        const bool byRef = routine ? routine->IsByRefArg(argIndex) : method && method->IsByRefArg(argIndex);
        if (byRef && !FLastByRefArgMask.Test(argIndex)) return e->InputInitialPos();
        ++argIndex;
    }
    return 0;
}

void TsxNXOPascalScript::SettleByRefPushes(const TsxRoutineInfo* routine, const TsxMethod* method) {
    // Turns the provisional pushes into final ones. If Foo takes (var A; B), then in Foo(X, Y) the
    // push of X stays by reference and that of Y becomes a push by value. With neither a routine
    // nor a method given, as for a cast, all of them go by value. A routine's modifiers are read
    // by position, so its arguments have to come first in its variable list.
    if (!FLastPushVarList) return;
    for (TSimplifiedCode* c : *FLastPushVarList) {
        const std::int64_t position = c->valueInt64;
        bool byRef = false;
        if (routine)
            byRef = position >= 0 && position < routine->ArgCount &&
                    position < routine->Variables().Count() &&
                    routine->Variables().Items(int(position))->Modifier == moVar;
        else if (method)
            byRef = position >= 0 && position < 256 && method->IsByRefArg(int(position));
        if (!byRef) c->OpCode = c->OpCode == inPushGlobalVarByRef ? inPushGlobalVar : inPushVar;
        c->valueInt64 = 0;
    }
}

void TsxNXOPascalScript::EmitRoutineCall(const TNameContext& ctx, TsxRoutineInfo* routine) {
    const QString& name = ctx.Name;
    // A result followed by a member is only read, so F(1).X := 2 passes this test while F(1) := 2
    // is refused.
    if (ctx.Operation == doWrite && !ctx.FollowedByMember) {
        ErrorAtScan(QStringLiteral("Assign to routine '%1' is not allowed").arg(name));
        return;
    }
    if (ctx.ArgCount < routine->ArgCount) {
        ErrorAtScan(QStringLiteral("Not enough actual parameters for subroutine '%1'. Expected %2 parameters")
                        .arg(name)
                        .arg(routine->ArgCount));
    } else if (ctx.ArgCount > routine->ArgCount) {
        ErrorAtScan(QStringLiteral("Too many parameters for subroutine '%1'. Expected %2 parameters")
                        .arg(name)
                        .arg(routine->ArgCount));
    }
    if (ctx.ArgCount > 0)
        if (const int position = MissingByRefArgument(ctx, routine, nullptr))
            CompileErrorAt(QStringLiteral("Subroutine '%1' expects variable reference").arg(name), position);
    SettleByRefPushes(routine, nullptr);
    TSimplifiedCode* call = Emit(inCall);
    ReferenceLabel(routine->Name);
    call->vByte = std::uint8_t(ctx.ArgCount);
    call->vString = routine->Name;
    if (ctx.IndexCount > 0) ErrorAtScan(QStringLiteral("Call indexation as an array is not supported"));
    // The result is pushed only where something uses it; a call that is a statement of its own
    // leaves no value behind.
    if (ctx.Operation == doRead || ctx.FollowedByMember) Emit(inPushOutput);
    // A script routine's result carries no class.
    FCurrentClass = nullptr;
}

TSimplifiedCode* TsxNXOPascalScript::EmitHostCall(const TNameTarget& target, TsxClass* memberClass,
                                                  int elementIndex, int kind, const QString& name) {
    // FCurrentClass and FIsClassReference are read here, so the emitting methods must call this
    // before they move the state on to the member's result. A call on a class carries the class
    // index, other calls carry the instance number.
    const bool onClass = FIsClassReference && memberClass;
    TSimplifiedCode* c = Emit(onClass ? inCallClassProc : inCallProc);
    c->vInteger = onClass ? memberClass->Index() : target.Instance;
    c->vString = name;
    c->vSave1 = 0;
    if (memberClass) {
        // A member found when compiling is stored with its class and element index. For one that
        // was not found there is just the kind, and the name in vString has to identify it.
        c->vSave2 = EncodeMemberTarget(memberClass->Index(), elementIndex, kind);
        c->vString2 = memberClass->Name();
    } else {
        c->vSave2 = kind;
        c->vString2 = FCurrentClass ? FCurrentClass->Name() : QString();
    }
    return c;
}

// A property takes exactly as many index values as it declares.
bool TsxNXOPascalScript::IndexCountMatches(const TNameContext& ctx, const TsxProperty* p,
                                           const QString& name) {
    if (ctx.IndexCount == p->IndexCount()) return true;
    ErrorAtScan(QStringLiteral("Invalid array indexing for property '%1'. Expected %2 dimensions")
                    .arg(name)
                    .arg(p->IndexCount()));
    return false;
}

void TsxNXOPascalScript::EmitProperty(const TNameContext& ctx, const TNameTarget& target) {
    const bool read = ctx.Operation == doRead || ctx.FollowedByMember;
    TsxProperty* p = target.Property;
    const QString name = p ? p->Name() : ctx.Name;
    if (ctx.Operation == doWrite && !read) {
        // Nothing is known about the property here, so neither its setter nor its number of
        // indexes can be checked; the count is passed along for the running code.
        if (!p) {
            TSimplifiedCode* c = EmitHostCall(target, nullptr, 0, mkSetProperty, name);
            c->vByte = 255;
            c->vInteger1 = ctx.IndexCount;
            return;
        }
        if (!p->Writeable()) {
            ErrorAtScan(QStringLiteral("Property '%1' cannot be written").arg(name));
            return;
        }
        if (!IndexCountMatches(ctx, p, name)) return;
        TSimplifiedCode* c = EmitHostCall(target, p->sxClass(), p->Index(), mkSetProperty, name);
        c->vByte = c->OpCode == inCallClassProc ? 1 : 255;
        c->vInteger1 = ctx.IndexCount;
        return;
    }
    // A property written as a statement of its own; after it a member
    // follows, it is read.
    const bool called = (ctx.Operation == doExec || ctx.Operation == doAddr) && !ctx.FollowedByMember;
    if (p) {
        if (called && FCurrentClass != GenericClass()) {
            ErrorAtScan(QStringLiteral("Property '%1' cannot be called as a method").arg(name));
            return;
        }
        if (!p->Getter().Assigned()) {
            ErrorAtScan(FProfile->PropertyNotReadableMessage.arg(name));
            return;
        }
        if (!IndexCountMatches(ctx, p, name)) return;
        TSimplifiedCode* c = EmitHostCall(target, p->sxClass(), p->Index(), mkGetProperty, name);
        c->vByte = 0;
        c->vInteger1 = ctx.IndexCount;
        // Sets FCurrentClass for a member that follows. It has to come after EmitHostCall, which
        // still needs the class that owns this property.
        p->UpdateObjectInfo(FCurrentClass);
    } else {
        TSimplifiedCode* c = EmitHostCall(target, nullptr, 0, mkGetProperty, name);
        c->vByte = 0;
        // X.Foo as a statement, with X of unknown class, may turn out to be a method. It gets the
        // same mark that EmitMethod sets on its calls.
        if (called)
            c->vSmallInt = 1;
        else
            c->vInteger1 = ctx.IndexCount;
    }
    // In a chain such as A.B.C the value pushed here is the object for the next member, whatever
    // is finally done with C.
    if (read) Emit(inPushOutput);
    // What follows is a member of the returned object, so it must no longer be searched among the
    // class members.
    FIsClassReference = false;
}

void TsxNXOPascalScript::EmitMethod(const TNameContext& ctx, const TNameTarget& target,
                                    bool hasDefaultProperty) {
    const bool read = ctx.Operation == doRead || ctx.FollowedByMember;
    const bool plainTarget = ctx.Operation == doWrite && !ctx.FollowedByMember;
    TsxMethod* m = target.Method;
    const QString name = m ? m->Name() : ctx.Name;
    if (!m) {
        if (plainTarget) {
            ErrorAtScan(QStringLiteral("Assign to method '%1' is not allowed").arg(name));
            return;
        }
        // The class is unknown, so neither the number of arguments nor their kind is checked.
        // SettleByRefPushes is not called on this path: plain variables stay pushed by reference,
        // with their positions.
        TSimplifiedCode* c = EmitHostCall(target, nullptr, 0, mkCallMethod, name);
        c->vByte = std::uint8_t(ctx.ArgCount);
        c->vSmallInt = 1;
    } else {
        const TsxTypeKind result = m->ResultDataType();
        if (result == tkNone && read)
            ErrorAtScan(QStringLiteral("Method '%1' not result any value").arg(name));
        // A variant is let through because it may hold an object, which shows only when the code
        // runs.
        if (ctx.FollowedByMember && result != tkClass && result != tkVariant)
            ErrorAtScan(QStringLiteral("Method '%1' not result an object").arg(name));
        if (!m->Proc().Assigned()) ErrorAtScan(QStringLiteral("Method '%1' was not defined").arg(name));
        if (plainTarget) ErrorAtScan(QStringLiteral("Assign to method '%1' is not allowed").arg(name));
        // Arguments with a default value may be left out. With three arguments, one of them with a
        // default, least is 2: two or three are accepted, and one gives the message "Expected 2 to
        // 3 parameters".
        const int least = m->ArgCount() - m->DefArgCount();
        if (ctx.ArgCount < least) {
            if (m->DefArgCount() == 0)
                ErrorAtScan(
                    QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 parameters")
                        .arg(name)
                        .arg(m->ArgCount()));
            else
                ErrorAtScan(QStringLiteral(
                                "Not enough actual parameters for method '%1'. Expected %2 to %3 parameters")
                                .arg(name)
                                .arg(least)
                                .arg(m->ArgCount()));
        } else if (ctx.ArgCount > m->ArgCount()) {
            ErrorAtScan(QStringLiteral("Too many parameters for method '%1'. Expected %2 parameters")
                            .arg(name)
                            .arg(m->ArgCount()));
        }
        if (ctx.ArgCount > 0)
            if (const int position = MissingByRefArgument(ctx, nullptr, m))
                CompileErrorAt(QStringLiteral("Method '%1' expects variable reference").arg(name), position);
        // Has to wait until the method is known, since only its declaration tells which arguments
        // go by reference.
        SettleByRefPushes(nullptr, m);
        TSimplifiedCode* c = EmitHostCall(target, m->sxClass(), m->Index(), mkCallMethod, name);
        c->vByte = std::uint8_t(ctx.ArgCount);
        c->vSmallInt = 1;
        m->UpdateObjectInfo(FCurrentClass);
    }
    // Indexes after a method are accepted only when its result has a default property to take
    // them; ResolveName passes that on in hasDefaultProperty.
    if (ctx.IndexCount > 0 && !hasDefaultProperty)
        ErrorAtScan(QStringLiteral("Method indexation as an array is not supported"));
    if (read) Emit(inPushOutput);
    FIsClassReference = false;
}

void TsxNXOPascalScript::EmitSpecialCall(TsxSpecialCall kind) {
    // The innermost loop: for, while or repeat.
    const auto loopLabel = [this](const char* forWord, const char* whileWord, const char* repeatWord) {
        // Reads the last entry without a test, so FLoops must not be empty; both callers check
        // that first.
        const TLoopContext& loop = FLoops.back();
        switch (loop.Kind) {
        case lsFor: return QLatin1String(forWord) + QString::number(loop.Number);
        case lsWhile: return QLatin1String(whileWord) + QString::number(loop.Number);
        case lsRepeat: return QLatin1String(repeatWord) + QString::number(loop.Number);
        case lsNone: break;
        }
        return QString();
    };
    switch (kind) {
    case TsxSpecialCall::scExit: {
        TSimplifiedCode* c = EmitJump(inJump, EndSubLabel(CurrentRoutine()));
        c->vString = QStringLiteral("EXIT");
        break;
    }
    // Jumps to the end label of the innermost loop: in a while loop with number 3 that is
    // "@EndWhile3". The words must match the labels defined where the loops are compiled.
    case TsxSpecialCall::scBreak:
        if (FLoops.empty())
            ErrorAtScan(QStringLiteral("BREAK allowed only inside FOR, WHILE or REPEAT"));
        else
            EmitJump(inJump, loopLabel("@EndFor", "@EndWhile", "@EndRepeat"));
        break;
    // The targets differ by loop: a for loop goes on at its step, so the counter still moves, a
    // while loop at its start and a repeat loop at its test, so the condition is still checked.
    case TsxSpecialCall::scContinue:
        if (FLoops.empty())
            ErrorAtScan(QStringLiteral("CONTINUE allowed only inside FOR, WHILE or REPEAT"));
        else
            EmitJump(inJump, loopLabel("@ForStep", "@WhileLoop", "@RepeatTest"));
        break;
    case TsxSpecialCall::scAbort: Emit(inAbort); break;
    // The name is accepted as a statement but emits no instruction.
    case TsxSpecialCall::scNothing: break;
    }
}

// ---------------------------------------------------------------- with and casts

void TsxNXOPascalScript::WithObject(TNoTerminalNode*) {
    // A with object keeps its place on the list even when it is refused, so
    // that the end of the statement drops what it pushed.
    if (!FCurrentClass) {
        FWithVariables.push_back(nullptr);
        ErrorAtScan(FProfile->WithObjectRequiredMessage);
        return;
    }
    if (FCurrentClass == GenericClass()) {
        FWithVariables.push_back(nullptr);
        ErrorAtScan(QStringLiteral(
            "Undefined class in \"with\" clause. \r\nCast the expression to a known class or use "
            "a variable that was declared with a defined class"));
        return;
    }
    ++FCurrentWith;
    // The object is evaluated once and stored in a hidden variable, named "#With1" for number 1.
    // Members in the body read that variable, so a later change to the original expression does
    // not affect them.
    TsxVariableInfo* v = DeclareHiddenVariable(QStringLiteral("#With") + QString::number(FCurrentWith));
    ++FWithCount;
    // FindWithMember passes over variables without a declared class, so the class has to be set
    // for the members to be found.
    v->DeclaredClass = FCurrentClass;
    EmitStoreVariable(v, false);
    FWithVariables.push_back(v);
}

void TsxNXOPascalScript::AfterWith(TNoTerminalNode* node) {
    // One entry is dropped per object of the statement: "with A, B do" removes two. This fits
    // WithObject, which adds an entry on each of its paths.
    for (TNoTerminalNode* child : node->Nodes())
        if (IsRule(child, Rules().WithObj) && !FWithVariables.empty()) FWithVariables.pop_back();
}

void TsxNXOPascalScript::AsClass(TNoTerminalNode* node) {
    const QString name = node->StrToken();
    // Reads the class left by the expression before "as". Without one there is no object to cast,
    // and nothing is emitted.
    if (!FCurrentClass) {
        ErrorAtScan(QStringLiteral("Object required to cast to '%1'").arg(name));
        return;
    }
    TsxClass* cls = FindScripterClass(name);
    TSimplifiedCode* c = Emit(inCastClass);
    // A class that is not registered gets index -1 and is known by its name alone. Its members are
    // then compiled against the generic class and looked up when the code runs.
    c->vInteger = cls ? cls->Index() : -1;
    c->vString = name;
    FCurrentClass = cls ? cls : GenericClass();
}

} // namespace kv
