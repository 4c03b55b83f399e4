// The game form's default shaders: paddle and bricks. The buffer pass keeps
// the whole game in its 14 x 14 state image, one pixel per fact:
//   (0, 0)  ball position x, y and velocity x, y (field units, 0 to 1,
//           origin top left; velocity per second)
//   (1, 0)  paddle x, points, game state (0 waiting, 1 playing, 2 lost),
//           time of the last brick hit
//   (2, 0)  time of the last paddle hit
//   (c, r + 2) for c < 13, r < 12: the brick of column c, row r (1 standing)
// Left and right keys (or a mouse-down, which puts the paddle under it)
// move the paddle; space, a double tap or a mouse-down serves.
// The image pass draws that field from the state image.

#include "shell/forms/game_form.h"

namespace kv {

QString TkvGameForm::DefaultBufferShader() {
    return QStringLiteral(R"(uniform float2 iResolution;
uniform float iTime;
uniform float iTimeDelta;
uniform int iFrame;
uniform float3 iMouse;
uniform int ivkLeftPressing;
uniform int ivkRightPressing;
uniform int ivkSpacePressing;
uniform shader iChannel0;

const float kBrickTop = 0.08;
const float kBrickHeight = 0.03;
const float kPaddleY = 0.92;
const float kPaddleHalf = 0.09;
const float kBall = 0.015;

half4 load(int x, int y) {
    return iChannel0.eval(float2(float(x) + 0.5, float(y) + 0.5));
}

half4 main(float2 fragCoord) {
    int px = int(fragCoord.x);
    int py = int(fragCoord.y);
    half4 ball = load(0, 0);
    half4 state = load(1, 0);
    half4 hits = load(2, 0);
    half brick = load(px, py).r;
    bool fresh = iFrame == 0;
    if (fresh) {
        ball = half4(0.5, kPaddleY - 0.03, 0, 0);
        state = half4(0.5, 0, 0, -10);
        hits = half4(-10, 0, 0, 0);
        brick = 1;
    }
    float dt = clamp(iTimeDelta, 0.0, 0.05);
    bool click = iMouse.z > 0.5;

    float paddle = state.x;
    if (ivkLeftPressing != 0) paddle -= dt * 1.2;
    if (ivkRightPressing != 0) paddle += dt * 1.2;
    if (click) paddle = iMouse.x / max(iResolution.x, 1.0);
    paddle = clamp(paddle, kPaddleHalf, 1.0 - kPaddleHalf);

    float game = state.z;
    float points = state.y;
    float2 pos = ball.xy;
    float2 vel = ball.zw;
    if (game != 1.0 && (ivkSpacePressing != 0 || click)) {
        if (game == 2.0) {
            points = 0;
            fresh = true;
        }
        game = 1.0;
        pos = float2(paddle, kPaddleY - 0.03);
        vel = float2(0.35, -0.55);
    }
    int2 hitCell = int2(-1);
    if (game == 1.0) {
        pos += vel * dt;
        if (pos.x < kBall) { pos.x = kBall; vel.x = abs(vel.x); }
        if (pos.x > 1.0 - kBall) { pos.x = 1.0 - kBall; vel.x = -abs(vel.x); }
        if (pos.y < kBall) { pos.y = kBall; vel.y = abs(vel.y); }
        if (vel.y > 0.0 && pos.y > kPaddleY - kBall && pos.y < kPaddleY + 0.02 && abs(pos.x - paddle) < kPaddleHalf) {
            vel.y = -abs(vel.y);
            vel.x = clamp(vel.x + (pos.x - paddle) * 2.0, -0.8, 0.8);
            hits.x = iTime;
        }
        if (pos.y > 1.0) game = 2.0;
        int column = int(floor(pos.x * 13.0));
        int row = int(floor((pos.y - kBrickTop) / kBrickHeight));
        if (column >= 0 && column < 13 && row >= 0 && row < 12 && !fresh && load(column, row + 2).r > 0.5) {
            hitCell = int2(column, row + 2);
            vel.y = -vel.y;
            points += 1.0;
            state.w = iTime;
        }
    } else {
        pos = float2(paddle, kPaddleY - 0.03);
    }

    if (px == 0 && py == 0) return half4(pos, vel);
    if (px == 1 && py == 0) return half4(paddle, points, game, state.w);
    if (px == 2 && py == 0) return hits;
    if (px < 13 && py >= 2) {
        if (fresh) return half4(1, 0, 0, 1);
        if (px == hitCell.x && py == hitCell.y) return half4(0, 0, 0, 1);
        return half4(brick, 0, 0, 1);
    }
    return half4(0);
}
)");
}

QString TkvGameForm::DefaultImageShader() {
    return QStringLiteral(R"(uniform float2 iResolution;
uniform float iTime;
uniform shader iChannel0;

const float kBrickTop = 0.08;
const float kBrickHeight = 0.03;
const float kPaddleY = 0.92;
const float kPaddleHalf = 0.09;
const float kBall = 0.015;

half4 load(int x, int y) {
    return iChannel0.eval(float2(float(x) + 0.5, float(y) + 0.5));
}

half3 brickColour(float row) {
    return half3(0.55 + 0.45 * sin(row * 0.5), 0.55 + 0.45 * sin(row * 0.5 + 2.1), 0.55 + 0.45 * sin(row * 0.5 + 4.2));
}

half4 main(float2 fragCoord) {
    float2 uv = fragCoord / iResolution;
    half4 ball = load(0, 0);
    half4 state = load(1, 0);
    half4 hits = load(2, 0);
    half3 colour = mix(half3(0.04, 0.05, 0.12), half3(0.10, 0.12, 0.26), uv.y);
    colour += half3(0.15) * saturate(1.0 - (iTime - state.w) * 6.0);

    float column = floor(uv.x * 13.0);
    float row = floor((uv.y - kBrickTop) / kBrickHeight);
    if (column >= 0.0 && column < 13.0 && row >= 0.0 && row < 12.0 && load(int(column), int(row) + 2).r > 0.5) {
        float2 cell = fract(float2(uv.x * 13.0, (uv.y - kBrickTop) / kBrickHeight));
        bool edge = cell.x < 0.06 || cell.x > 0.94 || cell.y < 0.12 || cell.y > 0.88;
        colour = edge ? colour : brickColour(row);
    }

    float paddleFlash = saturate(1.0 - (iTime - hits.x) * 5.0);
    if (abs(uv.x - state.x) < kPaddleHalf && abs(uv.y - kPaddleY) < 0.012)
        colour = mix(half3(0.85, 0.85, 0.9), half3(1.0, 0.9, 0.4), paddleFlash);

    float2 d = (fragCoord - ball.xy * iResolution) / max(min(iResolution.x, iResolution.y), 1.0);
    if (length(d) < kBall) colour = half3(1.0);

    if (state.z == 2.0) colour = mix(colour, half3(0.6, 0.05, 0.05), 0.35);
    return half4(colour, 1);
}
)");
}

} // namespace kv
