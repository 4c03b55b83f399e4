// The name resolver: turns the name of every call, value and assignment
// target into instructions. A name is a variable, a routine of the unit or
// a special identifier; argument lists pass plain variables by reference
// until the callee is known, and the pushes are settled then.

#include "languages/base/nxo_pascal_script.h"

#include "engine/scripter.h"

namespace kv {

// ---------------------------------------------------------------- argument and index lists

void TsxNXOPascalScript::BeforeArgList(TNoTerminalNode* node) {
    TArgListContext saved;
    saved.PushVarList = FPushVarList;
    saved.HasArguments = node->Count() > 0;
    if (saved.HasArguments) {
        saved.CurrentClass = FCurrentClass;
        saved.IsClassReference = FIsClassReference;
        saved.ByRefArgMask = FByRefArgMask;
        FByRefArgMask.Clear();
    }
    FArgListContexts.push_back(std::move(saved));
    FPushVarList = NewPushVarList();
}

void TsxNXOPascalScript::AfterArgList(TNoTerminalNode*) {
    if (FArgListContexts.empty()) return;
    TArgListContext saved = std::move(FArgListContexts.back());
    FArgListContexts.pop_back();
    if (saved.HasArguments) {
        FLastByRefArgMask = FByRefArgMask;
        FByRefArgMask = std::move(saved.ByRefArgMask);
        FIsClassReference = saved.IsClassReference;
        FCurrentClass = saved.CurrentClass;
    }
    FLastPushVarList = FPushVarList;
    FPushVarList = saved.PushVarList;
}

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
            ctx.HasParentheses = ctx.ArgCount > 0 || !child->InputToken().isEmpty();
        } else if (IsRule(child, r.Indexing)) {
            for (TNoTerminalNode* e : child->Nodes())
                if (IsRule(e, r.Expression)) ++ctx.IndexCount;
        }
    }
    const TNoTerminalNode* parent = ctx.Node->ParentNode();
    ctx.IsMember = parent && parent->NoTerminalIndex() == ctx.Node->NoTerminalIndex();
    ctx.FollowedByMember = codeIndex >= 0 && codeIndex + 1 < ctx.Node->Count();
    if (!ctx.IsMember) {
        FCurrentClass = nullptr;
        FIsClassReference = false;
    }

    TsxVariableInfo* variable = nullptr;
    TsxRoutineInfo* routine = nullptr;
    int special = -1;
    TNameKind kind = FindName(ctx, variable, routine, special);
    if (kind == TNameKind::nkNone && Scripter()) {
        TElementContext element;
        element.HasArgList = ctx.HasParentheses;
        element.HasUpnode = ctx.IsMember;
        element.HasSubNode = ctx.FollowedByMember;
        element.IsNewClause = false;
        element.Operation = ctx.Operation;
        element.ArgCount = ctx.ArgCount;
        element.IdxCount = ctx.IndexCount;
        element.RepeatChecking = false;
        element.ElementName = ctx.Name;
        element.CurrentClass = FCurrentClass;
        Scripter()->DoUnknownElement(element);
        if (element.RepeatChecking) kind = FindName(ctx, variable, routine, special);
    }
    if (kind == TNameKind::nkNone) {
        const bool plainTarget = ctx.Operation == doWrite && !ctx.HasParentheses && !ctx.IsMember &&
                                 !ctx.FollowedByMember;
        if (plainTarget && Scripter() && !Scripter()->OptionExplicit && CurrentRoutine()) {
            variable = DeclareScriptVariable(ctx.Name, -1, moNone, false, codeNode->InputInitialPos());
            kind = TNameKind::nkVariable;
        } else {
            ReportUnknownName(ctx);
        }
    }

    switch (kind) {
    case TNameKind::nkVariable: EmitVariable(ctx, variable); break;
    case TNameKind::nkRoutine: EmitRoutineCall(ctx, routine); break;
    case TNameKind::nkSpecialValue: {
        TSimplifiedCode* c = Emit(inPushConst);
        c->vByte = std::uint8_t(FProfile->SpecialValues[std::size_t(special)].ConstIndex);
        c->vString = FProfile->SpecialValues[std::size_t(special)].Name;
        break;
    }
    case TNameKind::nkSpecialCall: EmitSpecialCall(FProfile->SpecialCalls[std::size_t(special)].Kind); break;
    case TNameKind::nkNone: break;
    }
    ReleasePushVarList(FLastPushVarList);
    FLastPushVarList = nullptr;
}

TsxNXOPascalScript::TNameKind TsxNXOPascalScript::FindName(const TNameContext& ctx, TsxVariableInfo*& variable,
                                                           TsxRoutineInfo*& routine, int& special) {
    if (!ctx.HasParentheses && !ctx.IsMember) {
        if (CurrentRoutine()) variable = CurrentRoutine()->VariableByName(ctx.Name);
        if (!variable) variable = ScriptInfo()->Globals().FindByName(ctx.Name);
        if (variable) return TNameKind::nkVariable;
    }
    const bool plainTargetWithoutParentheses =
        ctx.Operation == doWrite && !ctx.HasParentheses && !ctx.FollowedByMember;
    if (!ctx.IsMember && !plainTargetWithoutParentheses) {
        routine = ScriptInfo()->RoutineByName(ctx.Name);
        if (routine) return TNameKind::nkRoutine;
    }
    if (!ctx.HasParentheses && !ctx.FollowedByMember && ctx.Operation != doWrite) {
        const QString upper = ctx.Name.toUpper();
        if (ctx.Operation == doRead) {
            for (std::size_t i = 0; i < FProfile->SpecialValues.size(); ++i)
                if (FProfile->SpecialValues[i].Name == upper) {
                    special = int(i);
                    return TNameKind::nkSpecialValue;
                }
        } else if (ctx.Operation == doExec) {
            for (std::size_t i = 0; i < FProfile->SpecialCalls.size(); ++i)
                if (FProfile->SpecialCalls[i].Name == upper) {
                    special = int(i);
                    return TNameKind::nkSpecialCall;
                }
        }
    }
    return TNameKind::nkNone;
}

void TsxNXOPascalScript::ReportUnknownName(const TNameContext& ctx) {
    const QString& n = ctx.Name;
    if (ctx.IsMember) {
        if (ctx.HasParentheses)
            ErrorAtScan(FCurrentClass ? QStringLiteral("Unknown member method: '%1'").arg(n)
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

// ---------------------------------------------------------------- emitting by kind

void TsxNXOPascalScript::EmitVariable(const TNameContext& ctx, TsxVariableInfo* v) {
    const bool read = ctx.Operation == doRead || ctx.FollowedByMember;
    if (read) {
        // A variable that is the whole of an argument goes by reference
        // until the callee tells whether it takes it so.
        const TNoTerminalNode* expression = ctx.Node->ParentNode();
        const TNoTerminalNode* argList = expression ? expression->ParentNode() : nullptr;
        const bool wholeArgument = ctx.IndexCount == 0 && !ctx.FollowedByMember && FPushVarList &&
                                   IsRule(expression, Rules().Expression) && expression->Count() == 1 &&
                                   IsRule(argList, Rules().ArgList);
        TSimplifiedCode* c;
        if (wholeArgument) {
            int position = 0;
            while (position < argList->Count() && argList->Items(position) != expression) ++position;
            c = Emit(v->Global ? inPushGlobalVarByRef : inPushVarByRef);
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
        FCurrentClass = v->DeclaredClass;
        return;
    }
    if (ctx.Operation == doExec) {
        ErrorAtScan(QStringLiteral("Variable '%1' cannot be called as a function or routine").arg(ctx.Name));
        return;
    }
    if (ctx.Operation != doWrite) return;
    if (ctx.IndexCount > 0) {
        TSimplifiedCode* c =
            Emit(v->Global ? inStoreGlobalIdxVar : v->Modifier == moVar ? inStoreIdxVarRef : inStoreIdxVar);
        c->vByte = std::uint8_t(ctx.IndexCount);
        c->vInteger = v->VarIndex();
        c->vString = v->VarName;
        return;
    }
    EmitStoreVariable(v, false);
}

int TsxNXOPascalScript::MissingByRefArgument(const TNameContext& ctx, const TsxRoutineInfo* routine) const {
    if (!ctx.ArgListNode) return 0;
    int argIndex = 0;
    for (TNoTerminalNode* e : ctx.ArgListNode->Nodes()) {
        if (!IsRule(e, Rules().Expression)) continue;
        if (routine->IsByRefArg(argIndex) && !FLastByRefArgMask.Test(argIndex)) return e->InputInitialPos();
        ++argIndex;
    }
    return 0;
}

void TsxNXOPascalScript::SettleByRefPushes(TsxRoutineInfo* routine, const QString&) {
    if (!FLastPushVarList) return;
    for (TSimplifiedCode* c : *FLastPushVarList) {
        const std::int64_t position = c->valueInt64;
        const bool byRef = routine && position >= 0 && position < routine->ArgCount &&
                           position < routine->Variables().Count() &&
                           routine->Variables().Items(int(position))->Modifier == moVar;
        if (!byRef) c->OpCode = c->OpCode == inPushGlobalVarByRef ? inPushGlobalVar : inPushVar;
        c->valueInt64 = 0;
    }
}

void TsxNXOPascalScript::EmitRoutineCall(const TNameContext& ctx, TsxRoutineInfo* routine) {
    const QString& name = ctx.Name;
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
        if (const int position = MissingByRefArgument(ctx, routine))
            CompileErrorAt(QStringLiteral("Subroutine '%1' expects variable reference").arg(name), position);
    SettleByRefPushes(routine, name);
    TSimplifiedCode* call = Emit(inCall);
    ReferenceLabel(routine->Name);
    call->vByte = std::uint8_t(ctx.ArgCount);
    call->vString = routine->Name;
    if (ctx.IndexCount > 0) ErrorAtScan(QStringLiteral("Call indexation as an array is not supported"));
    if (ctx.Operation == doRead || ctx.FollowedByMember) Emit(inPushOutput);
    FCurrentClass = nullptr;
}

void TsxNXOPascalScript::EmitSpecialCall(TsxSpecialCall kind) {
    const auto loopLabel = [this](const char* forWord, const char* whileWord, const char* repeatWord) {
        switch (FCurrentLoop) {
        case lsFor: return QLatin1String(forWord) + QString::number(FCurrentFor);
        case lsWhile: return QLatin1String(whileWord) + QString::number(FCurrentWhile);
        case lsRepeat: return QLatin1String(repeatWord) + QString::number(FCurrentRepeat);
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
    case TsxSpecialCall::scBreak:
        if (FCurrentLoop == lsNone) ErrorAtScan(QStringLiteral("BREAK allowed only inside FOR, WHILE or REPEAT"));
        else EmitJump(inJump, loopLabel("@EndFor", "@EndWhile", "@EndRepeat"));
        break;
    case TsxSpecialCall::scContinue:
        if (FCurrentLoop == lsNone) ErrorAtScan(QStringLiteral("CONTINUE allowed only inside FOR, WHILE or REPEAT"));
        else EmitJump(inJump, loopLabel("@ForStep", "@WhileLoop", "@RepeatTest"));
        break;
    case TsxSpecialCall::scAbort: Emit(inAbort); break;
    case TsxSpecialCall::scNothing: break;
    }
}

// ---------------------------------------------------------------- with and casts

void TsxNXOPascalScript::WithObject(TNoTerminalNode*) {
    if (!FCurrentClass) {
        ErrorAtScan(QStringLiteral("Object required in \"with\" clause"));
        return;
    }
}

void TsxNXOPascalScript::AfterWith(TNoTerminalNode*) {}

void TsxNXOPascalScript::AsClass(TNoTerminalNode* node) {
    if (!FCurrentClass) ErrorAtScan(QStringLiteral("Object required to cast to '%1'").arg(node->StrToken()));
}

} // namespace kv
