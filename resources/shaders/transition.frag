#version 440
// Transition effects between A (from) and B (to), and the stinger mattes
// (u_effect 100 + matte mode). Effect numbers follow the transition table.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 1) uniform fsu {
    float u_t;
    int u_effect;
    float u_aspect;
} p;

layout(binding = 2) uniform sampler2D u_a;
layout(binding = 3) uniform sampler2D u_b;

bool outside(vec2 uv) { return any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))); }
vec4 sampleA(vec2 uv) { return outside(uv) ? vec4(0.0) : texture(u_a, uv); }
vec4 sampleB(vec2 uv) { return outside(uv) ? vec4(0.0) : texture(u_b, uv); }
vec4 over(vec4 top, vec4 bottom) { return top + bottom * (1.0 - top.a); }
vec2 zoomed(vec2 uv, float s) { return (uv - 0.5) / s + 0.5; }

vec2 rotated(vec2 uv, float angle)
{
    vec2 aspect = vec2(p.u_aspect, 1.0);
    vec2 q = (uv - 0.5) * aspect;
    float c = cos(angle);
    float s = sin(angle);
    return vec2(c * q.x + s * q.y, -s * q.x + c * q.y) / aspect + 0.5;
}

float eased(float t) { return t < 0.5 ? 4.0 * t * t * t : 1.0 - pow(2.0 - 2.0 * t, 3.0) / 2.0; }

vec4 wipe(vec2 uv, float e, float along)
{
    return mix(sampleB(uv), sampleA(uv), smoothstep(e - 0.02, e + 0.02, 1.04 * along - 0.02));
}

vec4 cube(vec2 uv, float t, float e)
{
    float split = 1.0 - e;
    float bulge = 0.12 * sin(3.14159265 * t);
    if (uv.x < split) {
        float u = uv.x / max(0.0001, split);
        float s = 1.0 + bulge * u;
        vec4 c = sampleA(vec2(u, (uv.y - 0.5) / s + 0.5));
        return vec4(c.rgb * (1.0 - 0.35 * e), c.a);
    }
    float u = (uv.x - split) / max(0.0001, 1.0 - split);
    float s = 1.0 + bulge * (1.0 - u);
    vec4 c = sampleB(vec2(u, (uv.y - 0.5) / s + 0.5));
    return vec4(c.rgb * (0.65 + 0.35 * e), c.a);
}

vec4 matte(vec2 uv, int mode)
{
    vec4 b = sampleB(uv);
    float k = (mode == 1 || mode == 3) ? dot(b.rgb, vec3(0.2126, 0.7152, 0.0722)) : b.a;
    if (mode == 2 || mode == 3)
        k = 1.0 - k;
    return sampleA(uv) * clamp(k, 0.0, 1.0);
}

#if defined(KVN_TRANSITION_FADE)
// The fade alone (and every effect the table draws as one): no branches to
// run through for each pixel, which software GL pays for in full.
void main()
{
    vec2 uv = v_uv;
    fragColor = mix(sampleA(uv), sampleB(uv), clamp(p.u_t, 0.0, 1.0));
}
#else
void main()
{
    float t = clamp(p.u_t, 0.0, 1.0);
    float e = eased(t);
    vec2 uv = v_uv;
    int fx = p.u_effect;
    vec4 c;
    if (fx >= 100) {
        c = matte(uv, fx - 100);
    } else if (fx == 1) { // Zoom
        c = over(sampleB(zoomed(uv, max(0.001, e))) * e, sampleA(uv) * (1.0 - 0.5 * e));
    } else if (fx == 2) { // Wipe
        c = wipe(uv, e, uv.x);
    } else if (fx == 12) { // WipeReverse
        c = wipe(uv, e, 1.0 - uv.x);
    } else if (fx == 9) { // VerticalWipe
        c = wipe(uv, e, 1.0 - uv.y);
    } else if (fx == 14) { // VerticalWipeReverse
        c = wipe(uv, e, uv.y);
    } else if (fx == 3 || fx == 13) { // Slide, SlideReverse
        float d = fx == 3 ? 1.0 : -1.0;
        c = over(sampleB(uv + vec2(d * (1.0 - e), 0.0)), sampleA(uv - vec2(d * e, 0.0)));
    } else if (fx == 10 || fx == 15) { // VerticalSlide, VerticalSlideReverse
        float d = fx == 10 ? -1.0 : 1.0;
        c = over(sampleB(uv + vec2(0.0, d * (1.0 - e))), sampleA(uv - vec2(0.0, d * e)));
    } else if (fx == 4) { // Fly
        c = over(sampleB(zoomed(uv - vec2(0.55, -0.35) * (1.0 - e), max(0.001, e))), sampleA(uv));
    } else if (fx == 5) { // CrossZoom
        c = mix(sampleA(zoomed(uv, 1.0 + 2.0 * e)), sampleB(zoomed(uv, 0.5 + 0.5 * e)), smoothstep(0.3, 0.7, t));
    } else if (fx == 6) { // FlyRotate
        c = over(sampleB(zoomed(rotated(uv, (1.0 - e) * 6.2831), max(0.001, e))), sampleA(uv) * (1.0 - e));
    } else if (fx == 7) { // Cube
        c = cube(uv, t, e);
    } else if (fx == 8) { // CubeZoom
        c = cube(zoomed(uv, 1.0 - 0.35 * sin(3.14159265 * t)), t, e);
    } else if (fx == 16) { // BarnDoor
        c = mix(sampleB(uv), sampleA(uv), smoothstep(e - 0.02, e + 0.02, 2.0 * abs(uv.x - 0.5)));
    } else if (fx == 17) { // RollerDoor
        vec4 b = sampleB(uv - vec2(0.0, 1.0 - e));
        c = over(vec4(b.rgb * (1.0 - 0.4 * (1.0 - e)), b.a), sampleA(uv));
    } else if (fx == 18) { // AlphaFade
        c = t < 0.5 ? sampleA(uv) * (1.0 - 2.0 * t) : sampleB(uv) * (2.0 * t - 1.0);
    } else if (fx == 19) { // Cut
        c = t < 0.5 ? sampleA(uv) : sampleB(uv);
    } else { // Fade, and Merge where a shader stands in for it
        c = mix(sampleA(uv), sampleB(uv), t);
    }
    fragColor = c;
}
#endif
