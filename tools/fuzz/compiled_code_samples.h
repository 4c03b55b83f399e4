#pragma once
// Valid compiled-code streams of a few sample units, covering calls, by-
// reference arguments, loops, case, protected blocks, arrays and host
// classes: the starting points of the stream fuzz targets. A sample that
// does not compile ends the program with the compiler's message: a target
// would otherwise start from fewer streams than it names, without a word.

#include "platform/rtl/streams.h"
#include "stream_scripter.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kv {

inline const std::vector<QByteArray>& CompiledCodeSamples() {
    static const std::vector<QByteArray> samples = [] {
        const char* const sources[] = {
            "Result := 1 + 2 * 3",
            "var s, i; begin s := ''; for i := 1 to 3 do s := s + 'ab'; Result := s end",
            "function Fib(n); begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\r\n"
            "begin Result := Fib(10) end",
            "var g, n;\r\nprocedure P(a; var b); var g; begin g := 5; a := a + g; b := b + a end;\r\n"
            "begin g := 1; n := 1; P(g, n); Result := g * 100 + n end",
            "function J(s, t); var u; begin u := s + t; Result := u end;\r\n"
            "procedure P(var x); begin x := x + 1; if x > 3 then exit; x := x * 2 end;\r\n"
            "function F(n); begin if n < 2 then Result := n else Result := F(n - 1) + F(n - 2) end;\r\n"
            "var a; begin a := 1; P(a); P(a); Result := J('a', F(6)) + J(a, '') end",
            "var x, r; begin r := ''; for x := 0 to 5 do case x of 1, 3: r := r + 'o'; 2: r := r + 'e' "
            "else r := r + '-' end; Result := r end",
            "var r; begin r := 0; try try r := 1 div 0 finally r := r + 100 end except r := r + 10 end; "
            "Result := r end",
            "var a: array[0..4]; i; begin for i := 0 to 4 do a[i] := i * i; Result := a[3] + a[4] end",
            "var a, b; begin a := 1; b := a; a := b + 1; Result := a end",
            "function C(n); var s; begin s := 0; while n <> 1 do begin if n mod 2 = 0 then n := n div 2 "
            "else n := 3 * n + 1; s := s + 1 end; Result := s end;\r\n"
            "var x; begin x := 'a'; x := (x + 'b') + x; if (C(27) - 100) > 0 then Result := x end",
            "var o; begin o := TObject.Create; Result := o is TObject; o.Free end",
            "var l; begin l := TStringList.Create; l.Add('x'); Result := l.Count; l.Free end",
        };
        std::vector<QByteArray> out;
        for (const char* source : sources) {
            try {
                const std::unique_ptr<NXOScripter> scripter = NewStreamScripter();
                scripter->CurrentScript()->SetSourceText(QString::fromUtf8(source));
                TMemoryStream stream;
                scripter->SaveCodeToStream(&stream);
                out.push_back(stream.Bytes());
            } catch (const Exception& e) {
                std::fprintf(stderr, "a sample unit does not compile: %s\n%s: %s\n", source,
                             qPrintable(e.ClassName()), qPrintable(e.Message()));
                std::abort();
            }
        }
        std::fprintf(stderr, "%zu sample streams\n", out.size());
        return out;
    }();
    return samples;
}

} // namespace kv
