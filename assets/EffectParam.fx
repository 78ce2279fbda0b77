// The toy's one effect: painted, glossy surfaces lit by the four scene lights, a
// reflection of the lobby around them, a highlight from the eye, and alpha for the
// windows and decals, which are drawn last and blend over the body.
//
// The picture's white is the desktop's colour key, so no channel leaves here at full
// strength: a highlight never punches a hole into the car.

// Set by the frame render and the model drawing, the same in every effect of the pool.
shared float4x4 g_mWorldView;
shared float4x4 g_mWorldViewProjection;
shared float4x4 g_mViewInv;
shared float4 g_vLight = {0, 0, 0, 1};          // the eye light, in view space
shared float4 g_vLightColor = {0, 1, 1, 1};     // its colour in y, z, w
shared float4 g_avLightDirection[4];            // the device's directional lights, world space
shared float4 g_avLightDiffuse[4];

// Per material, recorded in its parameter block at load.
texture g_txScene;
cube g_txEnvMap;
float4 g_vTint = {1, 1, 1, 1};
float g_fSpecularPower = 48;
float g_fSpecular = 0.8;
float g_fReflectivity = 0.2;
float g_fEmissive = 0;
float g_fAlpha = 1;

// The scene lights are directional and the meshes finely rounded, so the diffuse light, the
// highlights (the eye's too) and the lobby's reflection are worked out per vertex; per pixel
// stays the texture. Software rasterisers spend most of a frame in the pixel shader, so it
// does as little as it can.
vertexshader GlossyVertex {
out vec2 vTexcoord;
out vec3 vLight;
out vec3 vKeyHighlight;
out vec3 vReflection;
out float vFresnel;
out vec3 vEyeHighlight;
// Schlick's stand-in for pow(x, p): the same narrow highlight for a division instead of
// an exponential and a logarithm.
float Highlight(float x, float p) { return x / (p - p * x + x); }
vec3 LightHue() {
    vec3 c = max(g_vLightColor.yzw, vec3(0.0));
    float m = max(c.r, max(c.g, c.b));
    return m > 0.0 ? c / m : vec3(1.0);
}
void main() {
    vec4 viewPosition = g_mWorldView * vec4(aPosition, 1.0);
    vec3 viewNormal = (g_mWorldView * vec4(aNormal, 0.0)).xyz;
    vec3 worldPosition = (g_mViewInv * viewPosition).xyz;
    vec3 worldNormal = (g_mViewInv * vec4(viewNormal, 0.0)).xyz;
    vec3 eyeLight = (g_mViewInv * vec4(g_vLight.xyz, 1.0)).xyz;
    vTexcoord = aTexcoord;
    gl_Position = ToClip(g_mWorldViewProjection * vec4(aPosition, 1.0));

    vec3 n = normalize(worldNormal);
    vec3 toEye = normalize(g_mViewInv[3].xyz - worldPosition);
    if (dot(n, toEye) < 0.0) n = -n;
    // Soft, friendly light: a generous ambient and the scene lights half-wrapped.
    vec3 light = vec3(0.46);
    vec3 keyHighlight = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec3 toLight = -g_avLightDirection[i].xyz;
        float wrap = clamp((dot(n, toLight) + 0.35) / 1.35, 0.0, 1.0);
        light += 0.5 * wrap * g_avLightDiffuse[i].rgb;
        float h = max(dot(n, normalize(toLight + toEye)), 0.0);
        keyHighlight += pow(h, g_fSpecularPower) * g_avLightDiffuse[i].rgb;
    }
    // The scene lights are strongly tinted; the paint keeps more of its own colour.
    light = mix(light, vec3(dot(light, vec3(0.3, 0.5, 0.2))), 0.4);
    vLight = min(light, vec3(1.35));
    vKeyHighlight = keyHighlight;
    float facing = 1.0 - max(dot(n, toEye), 0.0);
    vFresnel = clamp(g_fReflectivity * (0.55 + 0.45 * facing * facing * facing), 0.0, 1.0);
    vReflection = textureLod(g_txEnvMap, reflect(-toEye, n), 0.0).rgb;
    vec3 eyeHalf = normalize(normalize(eyeLight - worldPosition) + toEye);
    vEyeHighlight = Highlight(max(dot(n, eyeHalf), 0.0), g_fSpecularPower * 2.0) * LightHue();
}
}

pixelshader GlossyPixel {
in vec2 vTexcoord;
in vec3 vLight;
in vec3 vKeyHighlight;
in vec3 vReflection;
in float vFresnel;
in vec3 vEyeHighlight;
const float BRIGHTEST = 0.975;
void main() {
    vec4 texel = texture(g_txScene, vTexcoord);
    vec3 albedo = texel.rgb * g_vTint.rgb;
    vec3 color = albedo * vLight;
    color = mix(color, vReflection * (0.6 + 0.4 * albedo), vFresnel);
    color = mix(color, albedo, clamp(g_fEmissive, 0.0, 1.0));
    color += g_fSpecular * (0.35 * vKeyHighlight + 0.45 * vEyeHighlight);

    oColor = vec4(min(color, vec3(BRIGHTEST)), clamp(texel.a * g_fAlpha, 0.0, 1.0));
}
}

technique Glossy {
    pass Paint {
        vertex = GlossyVertex;
        pixel = GlossyPixel;
        zenable = true;
        zwrite = true;
        alphablend = true;
        srcblend = srcalpha;
        destblend = invsrcalpha;
    }
}
